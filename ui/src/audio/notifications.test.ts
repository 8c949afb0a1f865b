import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const runtime = vi.hoisted(() => ({ desktop: false, invoke: vi.fn() }));
vi.mock('../entry/runtimeKind', () => ({ isDesktop: () => runtime.desktop }));
vi.mock('../desktop/bridge', () => ({ invoke: runtime.invoke }));

import { NOTIFICATION_LIFETIME_MS, notify, requestNotificationPermission } from './notifications';

class FakeNotification {
  static permission: NotificationPermission = 'granted';
  static answer: NotificationPermission = 'granted';
  static requestPermission = vi.fn(async () => FakeNotification.answer);
  static shown: FakeNotification[] = [];
  onclick: (() => void) | null = null;
  close = vi.fn();
  constructor(
    readonly title: string,
    readonly options: NotificationOptions & { renotify?: boolean },
  ) {
    FakeNotification.shown.push(this);
  }
}

const CHECK = 'is_notification_permission_granted';
const REQUEST = 'request_notification_permission';
const SEND = 'send_clickable_notification';

/** The host's answer per command; `{ reject }` makes the command fail with that text. */
type HostAnswers = Record<string, unknown>;

function answerAsHost(answers: HostAnswers) {
  runtime.desktop = true;
  runtime.invoke.mockImplementation(async (command: string) => {
    const answer = answers[command];
    if (answer && typeof answer === 'object' && 'reject' in answer) throw answer.reject;
    return answer === undefined ? null : answer;
  });
}

const invokedCommands = () => runtime.invoke.mock.calls.map(([command]) => command as string);

let visibility: DocumentVisibilityState = 'hidden';

beforeEach(() => {
  visibility = 'hidden';
  runtime.desktop = false;
  runtime.invoke.mockReset().mockResolvedValue(null);
  FakeNotification.permission = 'granted';
  FakeNotification.shown = [];
  FakeNotification.requestPermission.mockClear();
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  vi.stubGlobal('Notification', FakeNotification);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('notify', () => {
  it('shows nothing on a visible page unless allowed', async () => {
    visibility = 'visible';
    await notify('Focus session complete', 'Your break is ready.');
    runtime.desktop = true;
    await notify('Focus session complete', 'Your break is ready.');
    expect(FakeNotification.shown).toHaveLength(0);
    expect(runtime.invoke).not.toHaveBeenCalled();

    runtime.desktop = false;
    await notify('Break complete', 'The next focus session is ready.', undefined, { allowWhenVisible: true });
    expect(FakeNotification.shown).toHaveLength(1);
  });

  it('replaces the previous browser notification silently, with the stored theme icon, for 8 s', async () => {
    vi.useFakeTimers();
    window.localStorage.setItem('deep-work-theme', 'forest');
    const focus = vi.spyOn(window, 'focus').mockImplementation(() => {});
    await notify('Focus session complete', 'Your break is ready.');
    const [shown] = FakeNotification.shown;
    expect(shown!.title).toBe('Focus session complete');
    expect(shown!.options).toMatchObject({
      body: 'Your break is ready.',
      icon: '/favicon-forest.svg',
      tag: 'deepwork-timer',
      renotify: true,
      silent: true,
    });
    shown!.onclick!();
    expect(focus).toHaveBeenCalled();
    expect(shown!.close).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(NOTIFICATION_LIFETIME_MS);
    expect(shown!.close).toHaveBeenCalledTimes(2);
  });

  it('shows nothing in a browser without permission', async () => {
    FakeNotification.permission = 'default';
    await notify('Focus session complete', 'Your break is ready.');
    expect(FakeNotification.shown).toHaveLength(0);
  });

  it.each<[string, HostAnswers, string[]]>([
    ['granted: sent', { [CHECK]: true, [SEND]: null }, [CHECK, SEND]],
    ['not granted: nothing sent', { [CHECK]: false }, [CHECK]],
    ['the check fails: nothing sent', { [CHECK]: { reject: 'bridge gone' } }, [CHECK]],
    ['the send fails: ignored', { [CHECK]: true, [SEND]: { reject: 'no server' } }, [CHECK, SEND]],
  ])('desktop, %s', async (_name, answers, commands) => {
    answerAsHost(answers);
    await expect(notify('Step complete', 'Next step is ready.')).resolves.toBeUndefined();
    expect(invokedCommands()).toEqual(commands);
    if (commands.includes(SEND)) {
      expect(runtime.invoke).toHaveBeenCalledWith(SEND, { title: 'Step complete', body: 'Next step is ready.' });
    }
    expect(FakeNotification.shown).toHaveLength(0);
  });
});

describe('requestNotificationPermission', () => {
  it.each<[NotificationPermission, NotificationPermission, boolean, boolean]>([
    ['granted', 'denied', true, false],
    ['denied', 'granted', false, false],
    ['default', 'granted', true, true],
    ['default', 'denied', false, true],
  ])('browser permission %s, answer %s → %s', async (current, answer, granted, asked) => {
    FakeNotification.permission = current;
    FakeNotification.answer = answer;
    expect(await requestNotificationPermission()).toBe(granted);
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(asked ? 1 : 0);
  });

  it('is false without notification support', async () => {
    vi.stubGlobal('Notification', undefined);
    expect(await requestNotificationPermission()).toBe(false);
  });

  it.each<[string, HostAnswers, boolean, string[]]>([
    ['already granted: no request', { [CHECK]: true }, true, [CHECK]],
    ['granted on request', { [CHECK]: false, [REQUEST]: true }, true, [CHECK, REQUEST]],
    ['refused on request', { [CHECK]: false, [REQUEST]: false }, false, [CHECK, REQUEST]],
    ['the check fails', { [CHECK]: { reject: 'bridge gone' } }, false, [CHECK]],
    ['the request fails', { [CHECK]: false, [REQUEST]: { reject: 'bridge gone' } }, false, [CHECK, REQUEST]],
    ['answers that are not booleans', { [CHECK]: 'yes', [REQUEST]: null }, false, [CHECK, REQUEST]],
  ])('desktop, %s', async (_name, answers, granted, commands) => {
    answerAsHost(answers);
    FakeNotification.permission = 'default';
    expect(await requestNotificationPermission()).toBe(granted);
    expect(invokedCommands()).toEqual(commands);
    expect(FakeNotification.requestPermission).not.toHaveBeenCalled();
  });
});
