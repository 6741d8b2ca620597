declare const __QUENRO_SERVICE_URL__: string;
