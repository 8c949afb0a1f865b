import { CALLBACK_PARAMS, checkCallbackQuery } from '../contexts/auth/callbackParams';
import { DESKTOP_CALLBACK_URL } from '../contexts/auth/redirectTargets';
import type { BootLanguage } from '../entry/entryTexts';

export type ReturnOutcome = 'success' | 'cancelled' | 'error';

export type ReturnResult =
  | { valid: true; deepLink: string; outcome: ReturnOutcome }
  | { valid: false; reason: string };

const CANCELLED = /cancel|denied|access_denied/i;

/** Turns the browser's arrival at the return page into the deep link that hands it to the desktop app. */
export function desktopReturnResult(search: string, hash: string): ReturnResult {
  if (hash !== '' && hash !== '#') return { valid: false, reason: 'UNEXPECTED_FRAGMENT' };
  const check = checkCallbackQuery(new URLSearchParams(search));
  if (!check.ok) return { valid: false, reason: check.reason };
  const { params, code, error, errorDescription } = check.result;
  const query = CALLBACK_PARAMS.filter((name) => params[name] !== undefined)
    .map((name) => `${name}=${encodeURIComponent(params[name] ?? '')}`)
    .join('&');
  const outcome: ReturnOutcome =
    code !== null ? 'success' : CANCELLED.test([error, errorDescription].filter(Boolean).join(' ')) ? 'cancelled' : 'error';
  return { valid: true, deepLink: `${DESKTOP_CALLBACK_URL}?${query}`, outcome };
}

export interface ReturnTexts {
  returning: string;
  sent: string;
  cancelled: string;
  error: string;
  hint: string;
  open: string;
}

export const RETURN_TEXTS: Record<BootLanguage, ReturnTexts> = {
  pt: {
    returning: 'Retornando ao Veltumo…',
    sent: 'Login concluído. Você pode fechar esta janela.',
    cancelled: 'Login cancelado. Você pode fechar esta janela.',
    error: 'Não foi possível concluir o login.',
    hint: 'Se o app não abriu automaticamente, use o botão abaixo.',
    open: 'Abrir Veltumo',
  },
  en: {
    returning: 'Returning to Veltumo…',
    sent: 'Login completed. You can close this window.',
    cancelled: 'Login cancelled. You can close this window.',
    error: 'The login could not be completed.',
    hint: 'If the app did not open automatically, use the button below.',
    open: 'Open Veltumo',
  },
  es: {
    returning: 'Volviendo a Veltumo…',
    sent: 'Inicio de sesión completado. Puedes cerrar esta ventana.',
    cancelled: 'Inicio de sesión cancelado. Puedes cerrar esta ventana.',
    error: 'No se pudo completar el inicio de sesión.',
    hint: 'Si la aplicación no se abrió automáticamente, usa el botón de abajo.',
    open: 'Abrir Veltumo',
  },
};
