import type {
  DesktopPreferences,
  DesktopShortcutBindings,
  DesktopSystemSettings,
  MiniTimerAction,
  MiniTimerSnapshot,
  MiniTimerSync,
  TaskbarProgressUpdate,
  TraySummary,
} from './records';

/** A newer release the shell's updater found; `handle` names it in the other updater services. */
export interface UpdaterRelease {
  handle: number;
  version: string;
  currentVersion: string;
  notes: string | null;
  pubDate: string | null;
}

/** Download progress of one update handle. */
export type UpdaterProgress =
  | { handle: number; event: 'Started'; contentLength: number | null }
  | { handle: number; event: 'Progress'; chunkLength: number }
  | { handle: number; event: 'Finished' };

// Every host command the UI may call: its named arguments and its answer.
export interface DesktopCommands {
  show_main_window: { args: Record<string, never>; result: null };
  get_desktop_system_settings: { args: Record<string, never>; result: DesktopSystemSettings };
  sync_desktop_preferences: { args: { preferences: DesktopPreferences }; result: null };
  update_tray_summary: { args: { summary: TraySummary }; result: null };
  sync_mini_timer: { args: { sync: MiniTimerSync }; result: null };
  get_mini_timer_state: { args: Record<string, never>; result: MiniTimerSnapshot | null };
  show_mini_timer: { args: Record<string, never>; result: null };
  hide_mini_timer: { args: { manual: boolean }; result: null };
  clear_mini_timer_owner: { args: { ownerId: string }; result: null };
  dispatch_mini_timer_action: { args: { action: MiniTimerAction }; result: null };
  set_launch_at_startup: { args: { enabled: boolean }; result: boolean };
  set_start_minimized: { args: { enabled: boolean }; result: null };
  sync_taskbar_progress: { args: { update: TaskbarProgressUpdate }; result: null };
  configure_global_shortcuts: { args: { shortcuts: DesktopShortcutBindings }; result: null };
  send_clickable_notification: { args: { title: string; body: string }; result: null };
  prepare_for_update: { args: Record<string, never>; result: null };
  restore_after_update_failure: { args: Record<string, never>; result: null };
  // Shell services.
  get_deep_link_launch_urls: { args: Record<string, never>; result: string[] };
  open_url: { args: { url: string }; result: null };
  get_app_version: { args: Record<string, never>; result: string };
  start_window_drag: { args: Record<string, never>; result: null };
  is_notification_permission_granted: { args: Record<string, never>; result: boolean };
  request_notification_permission: { args: Record<string, never>; result: boolean };
  updater_check: { args: { timeoutMs: number }; result: UpdaterRelease | null };
  updater_download: { args: { handle: number }; result: null };
  updater_install: { args: { handle: number }; result: null };
  updater_release: { args: { handle: number }; result: null };
}

export type DesktopCommandName = keyof DesktopCommands;

// Every host event the UI may listen to, with its payload.
export interface DesktopEvents {
  'veltumo://tray-command': string;
  'veltumo://global-shortcut': string;
  'veltumo://runtime-resumed': null;
  'veltumo://mini-timer-state': MiniTimerSnapshot | null;
  'veltumo://deep-link': string[];
  'veltumo://updater-progress': UpdaterProgress;
}

export type DesktopEventName = keyof DesktopEvents;
