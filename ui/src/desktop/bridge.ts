import { isDesktop } from '../entry/runtimeKind';
import type { DesktopCommandName, DesktopCommands, DesktopEventName, DesktopEvents } from './commands';
import { hostObject } from './hostObject';

export const BRIDGE_UNAVAILABLE = 'desktop bridge unavailable';

type ArgsOf<C extends DesktopCommandName> = DesktopCommands[C]['args'];
type ResultOf<C extends DesktopCommandName> = DesktopCommands[C]['result'];

/** Plain text of whatever the host rejected with; the host rejects with strings. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/**
 * Calls a host command. Outside the desktop edition it resolves to null without doing anything;
 * inside, it resolves to the host's answer or rejects with the host's plain error string.
 */
export async function invoke<C extends DesktopCommandName>(
  command: C,
  ...rest: ArgsOf<C> extends Record<string, never> ? [args?: ArgsOf<C>] : [args: ArgsOf<C>]
): Promise<ResultOf<C> | null> {
  if (!isDesktop()) return null;
  const host = hostObject();
  if (!host) throw BRIDGE_UNAVAILABLE;
  try {
    const answer = await host.invoke(command, (rest[0] ?? {}) as Record<string, unknown>);
    return (answer ?? null) as ResultOf<C> | null;
  } catch (reason) {
    throw errorText(reason);
  }
}

/**
 * Subscribes to a host event. Resolves to the unlisten function; outside the desktop edition (or
 * without the host object) nothing is subscribed and the unlisten function does nothing.
 */
export async function listen<E extends DesktopEventName>(
  event: E,
  handler: (payload: DesktopEvents[E]) => void,
): Promise<() => void> {
  const host = isDesktop() ? hostObject() : null;
  if (!host) return () => {};
  const unlisten = await host.listen(event, (payload) => handler(payload as DesktopEvents[E]));
  return typeof unlisten === 'function' ? unlisten : () => {};
}

/** For commands that only push state: a failure is dropped, since the next change sends a full record again. */
export function ignoreFailure(call: Promise<unknown>): void {
  call.catch(() => {});
}
