import { describe, expect, it } from 'vitest';
import { authErrorMessage } from './authErrorMessage';
import { avatarUrl, canChangePassword, displayName, initials, isGoogleOnly, signInMethods } from './identity';

const t = (key: string) => (key === 'account.user' ? 'Usuário' : `<${key}>`);

describe('display name', () => {
  it.each([
    ['profile name first', { display_name: '  Ana Souza ' }, { full_name: 'Other' }, 'x@y', 'Ana Souza'],
    ['metadata when the profile name is empty', { display_name: ' ' }, { full_name: 'Full Name' }, 'x@y', 'Full Name'],
    ['first set metadata member, in order', null, { name: 'N', display_name: 'D' }, 'x@y', 'D'],
    ['e-mail local part', null, {}, 'sam@example.test', 'sam'],
    ['e-mail when a blank metadata name is set', null, { display_name: '  ' }, 'sam@example.test', 'sam'],
    ['localized fallback', null, {}, '', 'Usuário'],
  ])('%s', (_name, profile, metadata, email, want) => {
    const user = { email, user_metadata: metadata } as never;
    expect(displayName(user, profile as never, t)).toBe(want);
  });

  it('falls back to the fixed text when even the dictionary gives nothing', () => {
    expect(displayName(null, null, () => ' ')).toBe('User');
  });
});

describe('initials', () => {
  it.each([
    ['alpha beta gamma', 'AG'],
    ['ana', 'A'],
    ['  élodie   martin ', 'ÉM'],
    ['', '?'],
    ['   ', '?'],
  ])('%j → %s', (name, want) => {
    expect(initials(name)).toBe(want);
  });
});

describe('avatar address', () => {
  const base = 'https://files.example.test/storage/';
  it.each([
    [{ has_avatar: true, avatar_version: 3 }, base, 'https://files.example.test/storage/avatars/u%2F1.webp?v=3'],
    [{ has_avatar: true, avatar_version: -2 }, base, 'https://files.example.test/storage/avatars/u%2F1.webp?v=0'],
    [{ has_avatar: true, avatar_version: 'x' }, base, 'https://files.example.test/storage/avatars/u%2F1.webp?v=0'],
    [{ has_avatar: true, avatar_version: 4.7 }, base, 'https://files.example.test/storage/avatars/u%2F1.webp?v=4'],
    [{ has_avatar: false, avatar_version: 3 }, base, null],
    [{ has_avatar: true, avatar_version: 3 }, null, null],
  ])('%j with base %s', (profile, baseUrl, want) => {
    expect(avatarUrl('u/1', profile as never, baseUrl)).toBe(want);
  });
});

describe('sign-in methods', () => {
  it.each([
    [{ provider: 'google', providers: ['google'] }, [{ provider: 'google' }], false, true],
    [{ provider: 'email', providers: ['email', 'google'] }, [], true, false],
    [{ provider: ' Email ' }, [], true, false],
    [{}, [{ provider: 'google' }, { provider: 'email' }], true, false],
    [{}, [], false, false],
  ])('app %j, identities %j: password %s, google-only %s', (app, identities, password, googleOnly) => {
    const methods = signInMethods({ app_metadata: app, identities } as never);
    expect(canChangePassword(methods)).toBe(password);
    expect(isGoogleOnly(methods)).toBe(googleOnly);
  });
});

describe('auth error messages', () => {
  it.each([
    ['Invalid login credentials', '<authErrors.invalidCredentials>'],
    ['invalid email or password', '<authErrors.invalidCredentials>'],
    ['Email not confirmed', '<authErrors.emailNotConfirmed>'],
    ['User already registered', '<authErrors.userAlreadyRegistered>'],
    ['Password should be at least 6 characters.', '<authErrors.passwordTooShort>'],
    ['Unable to validate email address: invalid format', '<authErrors.invalidEmail>'],
    ['Email rate limit exceeded', '<authErrors.rateLimit>'],
    ['Auth session missing!', '<authErrors.resetLinkExpired>'],
    ['Token has expired or is invalid', '<authErrors.resetLinkExpired>'],
    ['  Database exploded  ', 'Database exploded'],
    ['   ', '<authErrors.generic>'],
    [null, '<authErrors.generic>'],
  ])('%j → %s', (message, want) => {
    expect(authErrorMessage(message, t)).toBe(want);
  });
});
