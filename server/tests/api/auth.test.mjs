// The auth service as the application uses it, through the real supabase-js client: password
// sign-up and sign-in, token refresh, e-mail links followed from the outbox (implicit and PKCE),
// recovery and password change, sign-out.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ok, startServer, uniqueEmail } from './harness.mjs';

const DESKTOP_CALLBACK = 'veltumo://auth/callback';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

function claimsOf(jwt) {
  return JSON.parse(Buffer.from(jwt.split('.')[1], 'base64url').toString('utf8'));
}

/** Storage for a client that must keep its PKCE verifier between calls. */
function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

/** The action link of the newest mail to `email` whose link has the given type. */
async function linkFromOutbox(email, type) {
  const mail = await server.waitForMail(
    (text) => text.includes(`To: ${email}\r\n`) && text.includes(`type=${type}`),
  );
  const link = mail.text.match(/http:\/\/\S+\/auth\/v1\/verify\?\S+/);
  assert.ok(link, `the ${type} mail carries a verify link`);
  return link[0];
}

/** Opens a link as a browser would and answers where it redirects to. */
async function follow(link) {
  const response = await fetch(link, { redirect: 'manual' });
  assert.equal(response.status, 303, `${link} redirects`);
  return response.headers.get('location');
}

function fragmentParams(location) {
  return new URLSearchParams(location.slice(location.indexOf('#') + 1));
}

function queryParams(location) {
  const query = location.includes('?') ? location.slice(location.indexOf('?') + 1) : '';
  return new URLSearchParams(query.split('#')[0]);
}

async function signedUp(password = 'first-Passw0rd') {
  const email = uniqueEmail('auth');
  const client = server.client();
  ok(await client.auth.signUp({ email, password }), 'sign-up');
  return { email, password, client };
}

describe('password accounts', () => {
  test('sign-up answers a session whose access token carries the user claims', async () => {
    const email = uniqueEmail('signup');
    const client = server.client();
    const { user, session } = ok(
      await client.auth.signUp({
        email,
        password: 'hunter22!',
        options: { data: { display_name: 'Ana' } },
      }),
      'sign-up',
    );
    assert.ok(session, 'the embedded default confirms at once');
    assert.equal(user.email, email);
    assert.equal(user.user_metadata.display_name, 'Ana');
    assert.ok(user.email_confirmed_at);
    assert.deepEqual(
      user.identities.map((i) => i.provider),
      ['email'],
    );

    const claims = claimsOf(session.access_token);
    assert.equal(claims.sub, user.id);
    assert.equal(claims.role, 'authenticated');
    assert.equal(claims.aud, 'authenticated');
    assert.equal(claims.email, email);
    assert.equal(claims.aal, 'aal1');
    assert.equal(claims.amr[0].method, 'password');
    assert.equal(claims.user_metadata.display_name, 'Ana');
    assert.equal(claims.exp - claims.iat, 3600);
    assert.equal(session.expires_in, 3600);
    assert.match(claims.session_id, /^[0-9a-f-]{36}$/);
    assert.equal(claims.iss, `${server.url}/auth/v1`);

    const fetched = ok(await client.auth.getUser(), 'get user');
    assert.equal(fetched.user.id, user.id);
  });

  test('sign-up and sign-in refusals carry the messages the application maps', async () => {
    const { email, password } = await signedUp();
    const client = server.client();
    const cases = [
      {
        name: 'address taken',
        call: () => client.auth.signUp({ email, password }),
        message: 'User already registered',
        code: 'user_already_exists',
        status: 422,
      },
      {
        name: 'short password',
        call: () => client.auth.signUp({ email: uniqueEmail('short'), password: '12345' }),
        message: 'Password should be at least 6 characters.',
        code: 'weak_password',
        status: 422,
      },
      {
        name: 'malformed address',
        call: () => client.auth.signUp({ email: 'not-an-address', password }),
        message: 'Unable to validate email address: invalid format',
        code: 'validation_failed',
        status: 400,
      },
      {
        name: 'wrong password',
        call: () => client.auth.signInWithPassword({ email, password: `${password}x` }),
        message: 'Invalid login credentials',
        code: 'invalid_credentials',
        status: 400,
      },
      {
        name: 'unknown address',
        call: () => client.auth.signInWithPassword({ email: uniqueEmail('nobody'), password }),
        message: 'Invalid login credentials',
        code: 'invalid_credentials',
        status: 400,
      },
    ];
    for (const c of cases) {
      const { data, error } = await c.call();
      assert.ok(error, `${c.name}: refused`);
      assert.equal(error.message, c.message, c.name);
      assert.equal(error.code, c.code, c.name);
      assert.equal(error.status, c.status, c.name);
      assert.equal(data.session ?? null, null, c.name);
    }
    const weak = await client.auth.signUp({ email: uniqueEmail('weak'), password: 'abc' });
    assert.equal(weak.error.name, 'AuthWeakPasswordError');
    assert.deepEqual(weak.error.reasons, ['length']);
  });

  test('refresh rotates the refresh token and the old one is refused afterwards', async () => {
    const { email, password } = await signedUp();
    const client = server.client();
    const first = ok(await client.auth.signInWithPassword({ email, password }), 'sign-in').session;

    const refreshed = ok(await client.auth.refreshSession(), 'refresh').session;
    assert.notEqual(refreshed.refresh_token, first.refresh_token);
    assert.equal(claimsOf(refreshed.access_token).session_id, claimsOf(first.access_token).session_id);

    const again = ok(await client.auth.refreshSession(), 'the newest token refreshes again').session;
    assert.ok(again.access_token);
    ok(await client.auth.getUser(), 'the refreshed access token works');

    const reuse = await server.client().auth.refreshSession({ refresh_token: first.refresh_token });
    assert.ok(reuse.error, 'the rotated-out token is refused');
    assert.equal(reuse.error.code, 'refresh_token_already_used');
    assert.equal(reuse.data.session, null);
  });

  test('a used refresh token that comes back ends its whole session', async () => {
    const { email, password } = await signedUp();
    const owner = server.client();
    const stolen = ok(await owner.auth.signInWithPassword({ email, password }), 'sign-in').session;
    const other = ok(await server.client().auth.signInWithPassword({ email, password }), 'second device');
    const current = ok(await owner.auth.refreshSession(), 'the owner refreshes').session;

    // Someone else kept a copy of the token the owner has already used.
    const replay = await server.client().auth.refreshSession({ refresh_token: stolen.refresh_token });
    assert.equal(replay.error?.code, 'refresh_token_already_used');

    const afterwards = await server.client().auth.refreshSession({ refresh_token: current.refresh_token });
    assert.equal(afterwards.error?.code, 'refresh_token_not_found', 'the newest token of that session is void');
    const user = await server.request('/auth/v1/user', { token: current.access_token });
    assert.equal(user.status, 403);
    assert.equal(user.json.code, 'session_not_found');
    ok(
      await server.client().auth.refreshSession({ refresh_token: other.session.refresh_token }),
      'the sessions of other devices stay',
    );
  });

  test('an account pre-created with auto-confirm loses its password at the first magic-link sign-in', async () => {
    // Someone signs up with an address that is not theirs; the server confirms it without a mail.
    const email = uniqueEmail('victim');
    const intruder = server.client();
    const planted = ok(await intruder.auth.signUp({ email, password: 'intruder-Passw0rd' }), 'sign-up');
    assert.ok(planted.session, 'auto-confirm signs the maker in');

    // The owner of the address signs in through a mailed link.
    const owner = server.client();
    ok(await owner.auth.signInWithOtp({ email }), 'magic link request');
    const params = fragmentParams(await follow(await linkFromOutbox(email, 'magiclink')));
    const { session } = ok(
      await owner.auth.setSession({
        access_token: params.get('access_token'),
        refresh_token: params.get('refresh_token'),
      }),
      'session from the link',
    );
    assert.equal(session.user.id, planted.user.id, 'the owner gets the account of the address');

    const password = await server.client().auth.signInWithPassword({ email, password: 'intruder-Passw0rd' });
    assert.equal(password.error?.message, 'Invalid login credentials', "the maker's password is gone");
    const refresh = await server.client().auth.refreshSession({ refresh_token: planted.session.refresh_token });
    assert.equal(refresh.error?.code, 'refresh_token_not_found', "and so is the maker's session");
    ok(await owner.auth.getUser(), 'the owner stays signed in');

    // From now on the address is proven: a later link changes nothing.
    ok(await owner.auth.updateUser({ password: 'owner-Passw0rd' }), 'the owner sets a password');
    ok(await server.client().auth.signInWithOtp({ email }), 'second magic link');
    await follow(await linkFromOutbox(email, 'magiclink'));
    ok(
      await server.client().auth.signInWithPassword({ email, password: 'owner-Passw0rd' }),
      "the owner's own password stays",
    );
  });

  test('sign-out ends the session on the server, by scope', async () => {
    const { email, password } = await signedUp();
    const phone = server.client();
    const laptop = server.client();
    const phoneSession = ok(await phone.auth.signInWithPassword({ email, password }), 'phone').session;
    const laptopSession = ok(await laptop.auth.signInWithPassword({ email, password }), 'laptop').session;

    ok(await laptop.auth.signOut({ scope: 'others' }), 'sign out the other devices');
    const phoneRefresh = await server
      .client()
      .auth.refreshSession({ refresh_token: phoneSession.refresh_token });
    assert.equal(phoneRefresh.error?.code, 'refresh_token_not_found');
    const phoneUser = await server.request('/auth/v1/user', { token: phoneSession.access_token });
    assert.equal(phoneUser.status, 403);
    assert.equal(phoneUser.json.code, 'session_not_found');
    ok(await laptop.auth.getUser(), 'the laptop stays signed in');

    ok(await laptop.auth.signOut(), 'sign out everywhere');
    assert.equal((await laptop.auth.getSession()).data.session, null);
    const laptopUser = await server.request('/auth/v1/user', { token: laptopSession.access_token });
    assert.equal(laptopUser.json.code, 'session_not_found');
    const laptopRefresh = await server
      .client()
      .auth.refreshSession({ refresh_token: laptopSession.refresh_token });
    assert.ok(laptopRefresh.error);
  });
});

describe('e-mail links', () => {
  test('a magic link followed from the outbox lands on the desktop callback with a session', async () => {
    const email = uniqueEmail('magic');
    const client = server.client();
    ok(
      await client.auth.signInWithOtp({ email, options: { emailRedirectTo: DESKTOP_CALLBACK } }),
      'magic link request',
    );
    const link = await linkFromOutbox(email, 'magiclink');
    const location = await follow(link);
    assert.ok(location.startsWith(`${DESKTOP_CALLBACK}#`), location);
    const params = fragmentParams(location);
    assert.equal(params.get('type'), 'magiclink');
    assert.equal(params.get('token_type'), 'bearer');
    const { session } = ok(
      await client.auth.setSession({
        access_token: params.get('access_token'),
        refresh_token: params.get('refresh_token'),
      }),
      'session from the link',
    );
    assert.equal(session.user.email, email);
    assert.ok(session.user.email_confirmed_at, 'following the link confirms the address');
    assert.equal(claimsOf(session.access_token).amr[0].method, 'magiclink');

    const reused = await follow(link);
    const error = fragmentParams(reused);
    assert.equal(error.get('error'), 'access_denied');
    assert.equal(error.get('error_code'), 'otp_expired');
    assert.equal(reused.includes('access_token'), false, 'a link works once');
  });

  test('the token of a link can also be verified by the client itself', async () => {
    const email = uniqueEmail('verify');
    const client = server.client();
    ok(await client.auth.signInWithOtp({ email }), 'magic link request');
    const tokenHash = new URL(await linkFromOutbox(email, 'magiclink')).searchParams.get('token');
    const wrongType = await client.auth.verifyOtp({ token_hash: tokenHash, type: 'recovery' });
    assert.equal(wrongType.error?.code, 'otp_expired', 'a magic link is no recovery link');
    const { session } = ok(
      await client.auth.verifyOtp({ token_hash: tokenHash, type: 'magiclink' }),
      'verify',
    );
    assert.equal(session.user.email, email);
    const again = await client.auth.verifyOtp({ token_hash: tokenHash, type: 'magiclink' });
    assert.equal(again.error?.code, 'otp_expired');
  });

  test('a PKCE magic link gives a code that only the right verifier exchanges', async () => {
    const email = uniqueEmail('pkce');
    const storage = memoryStorage();
    const client = server.client({ auth: { flowType: 'pkce', persistSession: true, storage } });
    ok(
      await client.auth.signInWithOtp({ email, options: { emailRedirectTo: DESKTOP_CALLBACK } }),
      'magic link request',
    );
    const location = await follow(await linkFromOutbox(email, 'magiclink'));
    assert.ok(location.startsWith(`${DESKTOP_CALLBACK}?code=`), location);
    assert.equal(location.includes('#'), false, 'the desktop callback refuses fragments');
    const code = queryParams(location).get('code');

    const wrong = await server.request('/auth/v1/token?grant_type=pkce', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ auth_code: code, code_verifier: 'a'.repeat(112) }),
    });
    assert.equal(wrong.status, 403);
    assert.equal(wrong.json.code, 'bad_code_verifier');
    assert.equal(wrong.json.error_code, 'bad_code_verifier');
    assert.equal(typeof wrong.json.msg, 'string');

    const exchanged = ok(await client.auth.exchangeCodeForSession(code), 'code exchange');
    assert.equal(exchanged.user.email, email);
    assert.equal(exchanged.redirectType, null);
    assert.ok(exchanged.session.refresh_token);

    const replay = await server.request('/auth/v1/token?grant_type=pkce', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ auth_code: code, code_verifier: 'a'.repeat(112) }),
    });
    assert.equal(replay.status, 404, 'a code is exchanged once');
  });

  test('recovery through the desktop callback leads to a password change', async () => {
    const { email, password } = await signedUp('old-Passw0rd');
    const storage = memoryStorage();
    const client = server.client({ auth: { flowType: 'pkce', persistSession: true, storage } });
    ok(await client.auth.resetPasswordForEmail(email, { redirectTo: DESKTOP_CALLBACK }), 'recovery request');
    const location = await follow(await linkFromOutbox(email, 'recovery'));
    const code = queryParams(location).get('code');
    assert.ok(code, location);
    const exchanged = ok(await client.auth.exchangeCodeForSession(code), 'code exchange');
    assert.equal(exchanged.redirectType, 'recovery');
    assert.equal(claimsOf(exchanged.session.access_token).amr[0].method, 'recovery');

    // The account was confirmed without a mail: following the link is the first proof of the
    // address, and the password set before it is gone already.
    const old = await server.client().auth.signInWithPassword({ email, password });
    assert.equal(old.error?.message, 'Invalid login credentials');

    const short = await client.auth.updateUser({ password: 'short' });
    assert.equal(short.error?.message, 'Password should be at least 6 characters.');
    ok(await client.auth.updateUser({ password: 'new-Passw0rd' }), 'password change');
    const same = await client.auth.updateUser({ password: 'new-Passw0rd' });
    assert.equal(same.error?.code, 'same_password');

    const stale = await server.client().auth.signInWithPassword({ email, password });
    assert.equal(stale.error?.message, 'Invalid login credentials');
    ok(
      await server.client().auth.signInWithPassword({ email, password: 'new-Passw0rd' }),
      'sign-in with the new password',
    );
  });

  test('recovery in a browser returns tokens of type recovery in the fragment', async () => {
    const { email } = await signedUp();
    ok(
      await server.client().auth.resetPasswordForEmail(email, { redirectTo: `${server.url}/reset-password` }),
      'recovery request',
    );
    const location = await follow(await linkFromOutbox(email, 'recovery'));
    assert.ok(location.startsWith(`${server.url}/reset-password#`), location);
    const params = fragmentParams(location);
    assert.equal(params.get('type'), 'recovery');
    assert.ok(params.get('access_token'));
  });

  test('recovery for an unknown address answers alike and sends nothing', async () => {
    const email = uniqueEmail('ghost');
    const answer = await server.client().auth.resetPasswordForEmail(email);
    assert.equal(answer.error, null);
    const mails = await server.readOutbox();
    assert.equal(
      mails.some((m) => m.text.includes(email)),
      false,
    );
  });

  test('a redirect target outside the allow-list falls back to the site URL', async () => {
    const email = uniqueEmail('redirect');
    const cases = ['https://evil.example/steal', 'veltumo://auth/callback.evil'];
    for (const target of cases) {
      ok(
        await server.client().auth.signInWithOtp({ email, options: { emailRedirectTo: target } }),
        'magic link request',
      );
      const location = await follow(await linkFromOutbox(email, 'magiclink'));
      assert.ok(location.startsWith(`${server.url}#`) || location.startsWith(`${server.url}/#`), location);
    }
  });

  test('a magic link for an unknown address is refused when the client forbids creating users', async () => {
    const { error } = await server
      .client()
      .auth.signInWithOtp({ email: uniqueEmail('nocreate'), options: { shouldCreateUser: false } });
    assert.equal(error?.code, 'otp_disabled');
  });
});

describe('service endpoints', () => {
  test('Google sign-in is refused while no provider is configured', async () => {
    const { data } = await server
      .client()
      .auth.signInWithOAuth({ provider: 'google', options: { skipBrowserRedirect: true } });
    const response = await fetch(data.url, { redirect: 'manual' });
    assert.equal(response.status, 400);
    const body = await response.json();
    assert.equal(body.msg, 'Unsupported provider: provider is not enabled');
    assert.equal(body.code, 'validation_failed');
    assert.equal(body.error_code, 'validation_failed');
  });

  test('settings and health answer, and endpoints the client calls need the key', async () => {
    const settings = await server.request('/auth/v1/settings');
    assert.equal(settings.status, 200);
    assert.equal(settings.json.external.email, true);
    assert.equal(settings.json.external.google, false);
    assert.equal(settings.headers.get('x-supabase-api-version'), '2024-01-01');
    assert.equal((await server.request('/auth/v1/health')).status, 200);

    const keyless = await fetch(`${server.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: 'a@example.com', password: 'x' }),
    });
    assert.equal(keyless.status, 401);
  });
});
