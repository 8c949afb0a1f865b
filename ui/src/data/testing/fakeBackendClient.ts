export interface FakeRequest {
  table: string;
  action: string;
  values?: unknown;
  filters: Record<string, unknown>;
}
export type FakeAnswer = { data?: unknown; error?: { message: string } | null };

/**
 * A stand-in for the backend client that records every table request and procedure call and answers
 * through `respond`, always on a later microtask like the real one.
 */
export function createFakeBackendClient() {
  const state = {
    requests: [] as FakeRequest[],
    respond: (() => ({ data: null, error: null })) as (request: FakeRequest) => FakeAnswer,
  };
  const from = (table: string) => {
    const request: FakeRequest = { table, action: 'select', filters: {} };
    const chain = {
      select: () => chain,
      insert: (values: unknown) => ((request.action = 'insert'), (request.values = values), chain),
      update: (values: unknown) => ((request.action = 'update'), (request.values = values), chain),
      delete: () => ((request.action = 'delete'), chain),
      eq: (column: string, value: unknown) => ((request.filters[column] = value), chain),
      order: () => chain,
      single: () => chain,
      then(resolve: (value: unknown) => unknown) {
        state.requests.push(request);
        return Promise.resolve().then(() => resolve({ data: null, error: null, ...state.respond(request) }));
      },
    };
    return chain;
  };
  const rpc = async (name: string, values: unknown) => {
    const request: FakeRequest = { table: name, action: 'rpc', values, filters: {} };
    state.requests.push(request);
    return { data: null, error: null, ...state.respond(request) };
  };
  return { state, client: { from, rpc } };
}
