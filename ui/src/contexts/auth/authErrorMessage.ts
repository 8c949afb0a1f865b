type Translate = (key: string) => string;

const RULES: ReadonlyArray<[RegExp, string]> = [
  [/invalid login credentials|invalid email or password/i, 'authErrors.invalidCredentials'],
  [/email not confirmed/i, 'authErrors.emailNotConfirmed'],
  [/user already registered|already been registered/i, 'authErrors.userAlreadyRegistered'],
  [/password should be at least|password.*at least 6/i, 'authErrors.passwordTooShort'],
  [/unable to validate email address|invalid email/i, 'authErrors.invalidEmail'],
  [/email rate limit exceeded|rate limit/i, 'authErrors.rateLimit'],
  [
    /session.*missing|session.*not found|refresh token.*not found|invalid.*token|token.*expired/i,
    'authErrors.resetLinkExpired',
  ],
];

/** The text a user sees for a backend authentication error message. */
export function authErrorMessage(message: string | null | undefined, t: Translate): string {
  const text = (message ?? '').trim();
  if (text === '') return t('authErrors.generic');
  for (const [pattern, key] of RULES) if (pattern.test(text)) return t(key);
  return text;
}
