import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { useAuth } from '../../contexts/auth/AuthContext';
import { runtimeConfig } from '../../data/supabaseClient';
import { isDesktop } from '../../entry/runtimeKind';
import { RELEASE_CHANNEL } from './lastCheck';
import { UpdateDialog } from './UpdateDialog';
import {
  BROWSER_ENVIRONMENT,
  offerFor,
  UpdaterController,
  type CheckState,
  type InstallState,
  type UpdaterEnvironment,
} from './updaterController';

/** What the settings dialog reads and calls. */
export interface DesktopUpdaterService {
  enabled: boolean;
  currentVersion: string | null;
  checkState: CheckState;
  availableVersion: string | null;
  installState: InstallState;
  busy: boolean;
  checkManually: () => Promise<void>;
  installUpdate: () => Promise<void>;
}

const DISABLED: DesktopUpdaterService = {
  enabled: false,
  currentVersion: null,
  checkState: 'idle',
  availableVersion: null,
  installState: 'idle',
  busy: false,
  checkManually: async () => {},
  installUpdate: async () => {},
};

const DesktopUpdaterContext = createContext<DesktopUpdaterService>(DISABLED);

/** In-app updates exist only in the desktop edition on the internal release channel. */
export function isUpdaterEnabled(desktop: boolean, releaseChannel: string | null | undefined): boolean {
  return desktop && releaseChannel === RELEASE_CHANNEL;
}

export interface UpdaterServiceProviderProps {
  userId: string | null;
  enabled: boolean;
  environment?: Omit<UpdaterEnvironment, 'enabled'>;
  children: ReactNode;
}

/** The updater service for the given user; a different user starts it afresh. */
export function UpdaterServiceProvider({
  userId,
  enabled,
  environment = BROWSER_ENVIRONMENT,
  children,
}: UpdaterServiceProviderProps) {
  const [controller] = useState(() => new UpdaterController({ ...environment, enabled }));
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);

  useEffect(() => {
    controller.start(userId);
    return () => controller.stop();
  }, [controller, userId]);

  const offer = offerFor(snapshot);
  const busy = snapshot.installState === 'downloading' || snapshot.installState === 'installing';
  const service = useMemo<DesktopUpdaterService>(
    () => ({
      enabled: snapshot.enabled,
      currentVersion: snapshot.currentVersion,
      checkState: snapshot.checkState,
      availableVersion: offer?.version ?? null,
      installState: snapshot.installState,
      busy,
      checkManually: controller.checkManually,
      installUpdate: controller.installUpdate,
    }),
    [snapshot, offer, busy, controller],
  );

  return (
    <DesktopUpdaterContext.Provider value={service}>
      {children}
      {snapshot.dialogOpen && offer && (
        <UpdateDialog
          offer={offer}
          installState={snapshot.installState}
          percent={snapshot.percent}
          onLater={controller.later}
          onInstall={() => void controller.installUpdate()}
        />
      )}
    </DesktopUpdaterContext.Provider>
  );
}

/** The updater service of the signed-in user (started by the shell after the deep-link listener). */
export function DesktopUpdaterProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const enabled = isUpdaterEnabled(isDesktop(), runtimeConfig()?.releaseChannel);
  return (
    <UpdaterServiceProvider userId={user?.id ?? null} enabled={enabled}>
      {children}
    </UpdaterServiceProvider>
  );
}

/** The updater service; outside its provider (web tests, other editions) a disabled one. */
export function useDesktopUpdater(): DesktopUpdaterService {
  return useContext(DesktopUpdaterContext);
}
