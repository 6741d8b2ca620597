declare const __QUENRO_SERVICE_URL__: string;
declare const __QUENRO_APP_VERSION__: string;
