// Test-only: a desktop host object that records every command with its arguments and lets the test
// raise host events.
import { act } from '@testing-library/react';

export type HostHandler = (args: Record<string, unknown>) => unknown;

export interface HostCall {
  command: string;
  args: Record<string, unknown>;
}

export function installFakeHost(handlers: Record<string, HostHandler> = {}) {
  const calls: HostCall[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  window.__VELTUMO__ = {
    runtime: 'desktop',
    async invoke(command, args = {}) {
      calls.push({ command, args });
      const handler = handlers[command];
      return handler ? handler(args) : null;
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  return {
    calls,
    /** The calls of one command, oldest first. */
    callsOf(command: string): Record<string, unknown>[] {
      return calls.filter((call) => call.command === command).map((call) => call.args);
    },
    listening(event: string): number {
      return listeners.get(event)?.size ?? 0;
    },
    emit(event: string, payload: unknown) {
      act(() => listeners.get(event)?.forEach((listener) => listener(payload)));
    },
    uninstall() {
      delete window.__VELTUMO__;
    },
  };
}
