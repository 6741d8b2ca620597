// Fixed when the front end is built (see vite.config.ts): the service this
// build talks to unless the user picks another one on the sign-in page. It is
// also where "What's new" and the updater look.
export const BUILT_IN_SERVICE_URL: string = __QUENRO_SERVICE_URL__;

export const APP_VERSION: string = __QUENRO_APP_VERSION__;

// Where a user finishes setting up an integration whose sign-in flow this
// client cannot show (a device code, a QR scan).
export const UNSUPPORTED_FLOW_PAGE = `${BUILT_IN_SERVICE_URL}/integrations`;
