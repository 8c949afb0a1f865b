// Checks of the query of a sign-in callback, shared by the desktop deep-link handler and the
// browser return page.

export const CALLBACK_PARAMS = ['code', 'error', 'error_code', 'error_description', 'type', 'sb_flow_id'] as const;
export type CallbackParam = (typeof CALLBACK_PARAMS)[number];

export const MIN_CODE_LENGTH = 8;
export const MAX_CODE_LENGTH = 4096;

export interface CallbackResult {
  code: string | null;
  error: string | null;
  errorDescription: string | null;
  type: string | null;
  flowId: string | null;
  params: Partial<Record<CallbackParam, string>>;
}

export type CallbackCheck = { ok: true; result: CallbackResult } | { ok: false; reason: string };

export function checkCallbackQuery(search: URLSearchParams): CallbackCheck {
  const params: Partial<Record<CallbackParam, string>> = {};
  for (const [name, value] of search) {
    if (!(CALLBACK_PARAMS as readonly string[]).includes(name) || name in params) {
      return { ok: false, reason: 'UNEXPECTED_QUERY_PARAMETER' };
    }
    params[name as CallbackParam] = value;
  }
  const code = params.code ?? null;
  const error =
    params.error ?? params.error_code ?? (params.error_description !== undefined ? 'auth_callback_error' : null);
  if ((code === null) === (error === null)) return { ok: false, reason: 'MISSING_OR_AMBIGUOUS_RESULT' };
  if (code !== null && (code.length < MIN_CODE_LENGTH || code.length > MAX_CODE_LENGTH)) {
    return { ok: false, reason: 'INVALID_CODE' };
  }
  return {
    ok: true,
    result: {
      code,
      error,
      errorDescription: params.error_description ?? null,
      type: params.type ?? null,
      flowId: params.sb_flow_id ?? null,
      params,
    },
  };
}
