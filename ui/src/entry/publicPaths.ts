// Paths of the public web pages. The boot script in index.html carries the same list (it runs before
// any module loads); a test keeps the two in step.
export const PUBLIC_PATHS: readonly string[] = [
  '/',
  '/en',
  '/es',
  '/pomodoro',
  '/planejamento-semanal',
  '/ciclos-de-estudo',
  '/relatorios-de-foco',
  '/sobre',
  '/downloads',
  '/en/pomodoro',
  '/en/weekly-planning',
  '/en/study-cycles',
  '/en/focus-reports',
  '/en/about',
  '/en/downloads',
  '/es/pomodoro',
  '/es/planificacion-semanal',
  '/es/ciclos-de-estudio',
  '/es/informes-de-concentracion',
  '/es/acerca-de',
  '/es/descargas',
];

/** Query keys and fragment keys that mark an authentication return to the application. */
export const AUTH_QUERY_KEYS: readonly string[] = ['code', 'error', 'error_description', 'token_hash'];
export const AUTH_FRAGMENT_KEYS: readonly string[] = [
  'access_token',
  'refresh_token',
  'error',
  'error_description',
  'type',
];

export const HOME_PAGES: readonly string[] = ['/', '/en', '/es'];
