import { useContext, useState } from 'react';
import { DesktopRuntimeContext, type GlobalShortcutMember } from '../../contexts/desktop/desktopRuntimeContext';
import { KeyboardShortcutsContext } from '../../contexts/shortcuts/keyboardShortcutsContext';
import type { ShortcutActionId } from '../../shortcuts/shortcutActions';
import { GlobalShortcutsSection } from './GlobalShortcutsSection';
import { InAppShortcutsSection } from './InAppShortcutsSection';

/** One recorder for the whole tab, so a press never reaches two of them. */
type Recording = { inApp: ShortcutActionId } | { global: GlobalShortcutMember } | null;

/** The in-app shortcut editor and, on the desktop, the global shortcut section. */
export function ShortcutsTab() {
  // Both services belong to the signed-in tree; outside it their sections are left out.
  const shortcuts = useContext(KeyboardShortcutsContext);
  const desktop = useContext(DesktopRuntimeContext);
  const [recording, setRecording] = useState<Recording>(null);

  return (
    <div className="flex flex-col gap-6">
      {shortcuts && (
        <InAppShortcutsSection
          shortcuts={shortcuts}
          recording={recording && 'inApp' in recording ? recording.inApp : null}
          onRecord={(id) => setRecording(id ? { inApp: id } : null)}
        />
      )}
      {desktop?.isDesktop && (
        <GlobalShortcutsSection
          desktop={desktop}
          inAppBindings={shortcuts ? Object.values(shortcuts.resolvedKeymap) : []}
          recording={recording && 'global' in recording ? recording.global : null}
          onRecord={(member) => setRecording(member ? { global: member } : null)}
        />
      )}
    </div>
  );
}
