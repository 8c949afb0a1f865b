// The auth service under deployment settings other than the embedded default: Google sign-in
// through an OpenID Connect provider (a small stand-in provider on loopback), sign-up that needs
// the e-mail confirmation, and the sign-in and mail rate limits.

import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { ok, startServer, uniqueEmail } from './harness.mjs';

const CLIENT_ID = 'veltumo-test-client';
const CLIENT_SECRET = `secret-${Date.now()}`;
const DESKTOP_CALLBACK = 'veltumo://auth/callback';

/** Provider accounts by the authorization code the stand-in provider hands out for them. */
const accounts = new Map();
const tokenRequests = [];

function startProvider() {
  const provider = createServer((req, res) => {
    const url = new URL(req.url, 'http://provider');
    const send = (status, body) => {
      res.writeHead(status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(body));
    };
    if (url.pathname === '/.well-known/openid-configuration') {
      const base = `http://127.0.0.1:${provider.address().port}`;
      send(200, {
        issuer: base,
        authorization_endpoint: `${base}/authorize`,
        token_endpoint: `${base}/token`,
        userinfo_endpoint: `${base}/userinfo`,
      });
      return;
    }
    if (url.pathname === '/token' && req.method === 'POST') {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        const form = new URLSearchParams(body);
        tokenRequests.push(Object.fromEntries(form));
        const code = form.get('code');
        if (form.get('client_secret') !== CLIENT_SECRET || !accounts.has(code)) {
          send(400, { error: 'invalid_grant' });
          return;
        }
        send(200, { access_token: `provider-access-${code}`, token_type: 'Bearer', expires_in: 60 });
      });
      return;
    }
    if (url.pathname === '/userinfo') {
      const token = (req.headers.authorization ?? '').replace(/^Bearer /, '');
      const account = accounts.get(token.replace(/^provider-access-/, ''));
      if (!account) {
        send(401, { error: 'invalid_token' });
        return;
      }
      send(200, account);
      return;
    }
    send(404, { error: 'not_found' });
  });
  return new Promise((resolve) => provider.listen(0, '127.0.0.1', () => resolve(provider)));
}

let provider;
let server;
before(async () => {
  provider = await startProvider();
  server = await startServer({
    args: [
      '--google-client-id',
      CLIENT_ID,
      '--google-client-secret',
      CLIENT_SECRET,
      '--google-issuer',
      `http://127.0.0.1:${provider.address().port}`,
      '--auto-confirm',
      'false',
      '--rate-emails-per-email',
      '2',
      '--rate-sign-in-per-email',
      '3',
    ],
  });
});
after(async () => {
  await server?.stop();
  provider?.close();
});

function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

function pkceClient() {
  return server.client({ auth: { flowType: 'pkce', persistSession: true, storage: memoryStorage() } });
}

/** Starts a Google sign-in and answers the provider's consent URL the server redirected to. */
async function startGoogleSignIn(client, redirectTo) {
  const { data } = await client.auth.signInWithOAuth({
    provider: 'google',
    options: { redirectTo, skipBrowserRedirect: true, queryParams: { prompt: 'select_account' } },
  });
  const response = await fetch(data.url, { redirect: 'manual' });
  assert.equal(response.status, 302);
  return new URL(response.headers.get('location'));
}

/** The provider sends the browser back to the server's callback. */
async function returnFromProvider(query) {
  const response = await fetch(`${server.url}/auth/v1/callback?${new URLSearchParams(query)}`, {
    redirect: 'manual',
  });
  assert.equal(response.status, 303);
  return response.headers.get('location');
}

async function linkFromOutbox(email, type) {
  const mail = await server.waitForMail(
    (text) => text.includes(`To: ${email}\r\n`) && text.includes(`type=${type}`),
  );
  return mail.text.match(/http:\/\/\S+\/auth\/v1\/verify\?\S+/)[0];
}

describe('Google sign-in', () => {
  test('completes through the provider and a PKCE code exchange', async () => {
    const email = uniqueEmail('google');
    accounts.set('ana-code', {
      sub: 'google-ana',
      email,
      email_verified: true,
      name: 'Ana Google',
      picture: 'https://images.example/ana.png',
    });
    const client = pkceClient();
    const consent = await startGoogleSignIn(client, DESKTOP_CALLBACK);
    assert.equal(consent.pathname, '/authorize');
    assert.equal(consent.searchParams.get('client_id'), CLIENT_ID);
    assert.equal(consent.searchParams.get('redirect_uri'), `${server.url}/auth/v1/callback`);
    assert.equal(consent.searchParams.get('response_type'), 'code');
    assert.match(consent.searchParams.get('scope'), /openid/);
    assert.equal(consent.searchParams.get('prompt'), 'select_account');
    const state = consent.searchParams.get('state');
    assert.ok(state && state.length >= 32);

    const location = await returnFromProvider({ code: 'ana-code', state });
    assert.ok(location.startsWith(`${DESKTOP_CALLBACK}?code=`), location);
    const exchanged = ok(
      await client.auth.exchangeCodeForSession(
        new URL(location.replace('veltumo:', 'http:')).searchParams.get('code'),
      ),
      'code exchange',
    );
    const user = exchanged.user;
    assert.equal(user.email, email);
    assert.equal(user.app_metadata.provider, 'google');
    assert.equal(user.user_metadata.full_name, 'Ana Google');
    assert.equal(user.user_metadata.avatar_url, 'https://images.example/ana.png');
    assert.deepEqual(
      user.identities.map((i) => i.provider),
      ['google'],
    );
    const exchange = tokenRequests.at(-1);
    assert.equal(exchange.grant_type, 'authorization_code');
    assert.equal(exchange.redirect_uri, `${server.url}/auth/v1/callback`);

    const replay = await returnFromProvider({ code: 'ana-code', state });
    assert.equal(new URL(replay).searchParams.get('error_code'), 'bad_oauth_state', 'a state works once');

    const again = pkceClient();
    const second = await startGoogleSignIn(again, DESKTOP_CALLBACK);
    const secondLocation = await returnFromProvider({
      code: 'ana-code',
      state: second.searchParams.get('state'),
    });
    const code = new URL(secondLocation.replace('veltumo:', 'http:')).searchParams.get('code');
    const returning = ok(await again.auth.exchangeCodeForSession(code), 'second sign-in');
    assert.equal(returning.user.id, user.id, 'the same Google account is the same user');
  });

  test('a verified Google address joins the existing account, dropping an unproven password', async () => {
    const email = uniqueEmail('joined');
    const signUp = ok(await server.client().auth.signUp({ email, password: 'join-Passw0rd' }), 'sign-up');
    accounts.set('bea-code', { sub: 'google-bea', email, email_verified: true, name: 'Bea' });
    const client = pkceClient();
    const consent = await startGoogleSignIn(client, DESKTOP_CALLBACK);
    const location = await returnFromProvider({ code: 'bea-code', state: consent.searchParams.get('state') });
    const code = new URL(location.replace('veltumo:', 'http:')).searchParams.get('code');
    const { user } = ok(await client.auth.exchangeCodeForSession(code), 'code exchange');
    assert.equal(user.id, signUp.user.id);
    assert.deepEqual(user.identities.map((i) => i.provider).sort(), ['email', 'google']);
    assert.deepEqual(user.app_metadata.providers, ['email', 'google']);
    assert.ok(user.email_confirmed_at, 'the provider vouched for the address');
    const stale = await server.client().auth.signInWithPassword({ email, password: 'join-Passw0rd' });
    assert.equal(
      stale.error?.message,
      'Invalid login credentials',
      'a password set before anyone proved owning the address no longer works',
    );
  });

  test('a cancelled consent returns the provider error to the redirect target', async () => {
    const consent = await startGoogleSignIn(pkceClient(), DESKTOP_CALLBACK);
    const location = await returnFromProvider({
      error: 'access_denied',
      error_description: 'The user cancelled',
      state: consent.searchParams.get('state'),
    });
    assert.ok(location.startsWith(`${DESKTOP_CALLBACK}?`), location);
    const params = new URL(location.replace('veltumo:', 'http:')).searchParams;
    assert.equal(params.get('error'), 'access_denied');
    assert.equal(params.get('error_description'), 'The user cancelled');
    assert.equal(params.get('code'), null);
  });

  test('an implicit-flow sign-in in a browser gets its tokens in the fragment', async () => {
    accounts.set('cid-code', { sub: 'google-cid', email: uniqueEmail('cid'), email_verified: true });
    const consent = await startGoogleSignIn(server.client(), `${server.url}/`);
    const location = await returnFromProvider({ code: 'cid-code', state: consent.searchParams.get('state') });
    assert.ok(location.startsWith(`${server.url}/#`), location);
    const params = new URLSearchParams(location.slice(location.indexOf('#') + 1));
    assert.ok(params.get('access_token'));
    assert.ok(params.get('refresh_token'));
  });
});

describe('sign-up with e-mail confirmation', () => {
  test('the account signs in only after its confirmation link', async () => {
    const email = uniqueEmail('confirm');
    const password = 'confirm-Passw0rd';
    const client = server.client();
    const signUp = ok(
      await client.auth.signUp({ email, password, options: { data: { display_name: 'Cid' } } }),
      'sign-up',
    );
    assert.equal(signUp.session, null, 'no session before the confirmation');
    assert.equal(signUp.user.email, email);
    assert.equal(signUp.user.email_confirmed_at, null);

    const early = await client.auth.signInWithPassword({ email, password });
    assert.equal(early.error?.message, 'Email not confirmed');
    assert.equal(early.error?.code, 'email_not_confirmed');

    const response = await fetch(await linkFromOutbox(email, 'signup'), { redirect: 'manual' });
    const location = response.headers.get('location');
    const params = new URLSearchParams(location.slice(location.indexOf('#') + 1));
    assert.equal(params.get('type'), 'signup');
    assert.ok(params.get('access_token'));

    const signIn = ok(await client.auth.signInWithPassword({ email, password }), 'sign-in');
    assert.equal(signIn.user.user_metadata.display_name, 'Cid');

    const repeat = ok(await server.client().auth.signUp({ email, password: 'other-Passw0rd' }), 'repeat');
    assert.equal(repeat.session, null);
    assert.notEqual(repeat.user.id, signIn.user.id, 'a taken address is not revealed');
    const stillOld = ok(await server.client().auth.signInWithPassword({ email, password }), 'old password');
    assert.equal(stillOld.user.id, signIn.user.id);
  });
});

describe('rate limits', () => {
  test('mails per address and sign-in attempts per address are limited', async () => {
    const email = uniqueEmail('limited');
    const client = server.client();
    for (let i = 0; i < 2; i += 1) ok(await client.auth.signInWithOtp({ email }), `mail ${i + 1}`);
    const third = await client.auth.signInWithOtp({ email });
    assert.equal(third.error?.status, 429);
    assert.equal(third.error?.code, 'over_email_send_rate_limit');
    assert.equal(third.error?.message, 'Email rate limit exceeded');

    const victim = uniqueEmail('guessed');
    for (let i = 0; i < 3; i += 1) {
      const { error } = await client.auth.signInWithPassword({ email: victim, password: `guess-${i}` });
      assert.equal(error?.code, 'invalid_credentials');
    }
    const blocked = await client.auth.signInWithPassword({ email: victim, password: 'guess-3' });
    assert.equal(blocked.error?.status, 429);
    assert.match(blocked.error?.message, /rate limit/i);
  });
});
