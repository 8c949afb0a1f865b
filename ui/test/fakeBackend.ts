import type { AuthChangeEvent, Session, User } from '@supabase/supabase-js';
import { vi } from 'vitest';

type Listener = (event: AuthChangeEvent, session: Session | null) => void;

export function fakeUser(id: string, extra: Partial<User> = {}): User {
  return {
    id,
    email: `${id}@example.test`,
    app_metadata: { provider: 'email', providers: ['email'] },
    user_metadata: {},
    aud: 'authenticated',
    created_at: '2026-01-01T00:00:00Z',
    ...extra,
  } as User;
}

export function fakeSession(user: User): Session {
  return {
    access_token: `token-${user.id}`,
    refresh_token: 'refresh',
    expires_in: 3600,
    token_type: 'bearer',
    user,
  } as Session;
}

export interface QueryResult {
  data: unknown;
  error: { message: string } | null;
}

/**
 * A stand-in for the backend client: auth events are emitted by the test, table requests answer
 * what `tables` holds, and every call is recorded.
 */
export function createFakeBackend() {
  const listeners = new Set<Listener>();
  const calls: Array<{ table: string; op: string; args: unknown[] }> = [];
  const tables: Record<string, () => QueryResult | Promise<QueryResult>> = {};

  function builder(table: string) {
    const chain: Record<string, unknown> = {};
    const record =
      (op: string) =>
      (...args: unknown[]) => {
        calls.push({ table, op, args });
        return chain;
      };
    for (const op of ['select', 'update', 'insert', 'delete', 'eq', 'order', 'single', 'maybeSingle']) {
      chain[op] = record(op);
    }
    chain.then = (resolve: (value: QueryResult) => unknown, reject: (reason: unknown) => unknown) =>
      Promise.resolve(tables[table]?.() ?? { data: null, error: { message: `no fixture for ${table}` } }).then(
        resolve,
        reject,
      );
    return chain;
  }

  const auth = {
    onAuthStateChange: vi.fn((listener: Listener) => {
      listeners.add(listener);
      return { data: { subscription: { unsubscribe: () => listeners.delete(listener) } } };
    }),
    signInWithPassword: vi.fn(async () => ({ data: { user: null, session: null }, error: null })),
    signUp: vi.fn(async () => ({ data: { user: null, session: null }, error: null })),
    signInWithOtp: vi.fn(async () => ({ data: {}, error: null })),
    resetPasswordForEmail: vi.fn(async () => ({ data: {}, error: null })),
    signInWithOAuth: vi.fn(async () => ({ data: { provider: 'google', url: null as string | null }, error: null })),
    exchangeCodeForSession: vi.fn(async () => ({ data: { session: null, user: null }, error: null })),
    updateUser: vi.fn(async () => ({ data: { user: null }, error: null })),
    signOut: vi.fn(async (_options?: { scope?: string }): Promise<{ error: { message: string; name?: string } | null }> => ({
      error: null,
    })),
  };

  const client = {
    auth,
    from: vi.fn((table: string) => builder(table)),
    rpc: vi.fn(async (..._args: unknown[]): Promise<QueryResult> => ({ data: null, error: null })),
    functions: { invoke: vi.fn(async (..._args: unknown[]): Promise<QueryResult> => ({ data: null, error: null })) },
  };

  return {
    client,
    auth,
    calls,
    tables,
    emit(event: AuthChangeEvent, session: Session | null) {
      for (const listener of [...listeners]) listener(event, session);
    },
  };
}

export type FakeBackend = ReturnType<typeof createFakeBackend>;
