import { useEffect, useId, useRef, useState, type ComponentType, type KeyboardEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { isDesktop } from '../../entry/runtimeKind';
import { DialogFrame } from '../dialog/DialogFrame';
import { DataTab } from './DataTab';
import { DesktopTab } from './DesktopTab';
import { GoalTab } from './GoalTab';
import { PreferencesTab } from './PreferencesTab';
import { ShortcutsTab } from './ShortcutsTab';
import {
  GOALS_SECTION,
  SETTINGS_TAB_RULES,
  initialTab,
  visibleSelection,
  type SettingsTabId,
} from './settingsTabs';
import { UpdatesTab } from './UpdatesTab';
import { useNarrowScreen } from './useNarrowScreen';

/** When the "goals" section scrolls into view, and until when it stays outlined, after opening. */
export const GOALS_SCROLL_DELAY_MS = 50;
export const GOALS_EMPHASIS_MS = 1800;

// The tabs built so far; a tab that has no component yet is not listed.
const TAB_COMPONENTS: Partial<Record<SettingsTabId, ComponentType>> = {
  preferences: PreferencesTab,
  goal: GoalTab,
  data: DataTab,
  shortcuts: ShortcutsTab,
  desktop: DesktopTab,
  updates: UpdatesTab,
};

interface Props {
  onClose: () => void;
  /** Section to open on, such as "goals". */
  section?: string | undefined;
}

/** The settings dialog: one tab per group of preferences. */
export default function SettingsDialog({ onClose, section }: Props) {
  const t = useTranslation();
  const ids = useId();
  const narrow = useNarrowScreen();
  const [selected, setSelected] = useState<SettingsTabId>(() => initialTab(section));
  const [emphasis, setEmphasis] = useState(section === GOALS_SECTION);
  const panel = useRef<HTMLDivElement>(null);
  const tabButtons = useRef(new Map<SettingsTabId, HTMLButtonElement>());

  const env = { desktop: isDesktop(), narrow };
  const listed = SETTINGS_TAB_RULES.filter((rule) => TAB_COMPONENTS[rule.id] && rule.shown(env));
  const listedIds = listed.map((rule) => rule.id);
  const current = visibleSelection(selected, listedIds);
  const Current = TAB_COMPONENTS[current] ?? PreferencesTab;
  // Once opened, the goal editor stays mounted (hidden) so an unsaved edit survives a look at another tab.
  const [goalKept, setGoalKept] = useState(current === 'goal');
  if (current === 'goal' && !goalKept) setGoalKept(true);
  const keepGoal = goalKept && listedIds.includes('goal');

  // A tab that stops being listed (the screen narrowed) hands the selection back to Preferences.
  useEffect(() => {
    if (current !== selected) setSelected(current);
  }, [current, selected]);

  useEffect(() => {
    if (section !== GOALS_SECTION) return;
    const scroll = setTimeout(() => {
      panel.current?.scrollIntoView?.({ block: 'start', behavior: 'smooth' });
    }, GOALS_SCROLL_DELAY_MS);
    const fade = setTimeout(() => setEmphasis(false), GOALS_EMPHASIS_MS);
    return () => {
      clearTimeout(scroll);
      clearTimeout(fade);
    };
  }, [section]);

  function onTabKey(event: KeyboardEvent<HTMLDivElement>) {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const index = listedIds.indexOf(current);
    const next = listedIds[(index + step + listedIds.length) % listedIds.length] ?? current;
    setSelected(next);
    tabButtons.current.get(next)?.focus();
  }

  const outlined = emphasis && current === 'goal';

  return (
    <DialogFrame title={t('settings.title')} closeLabel={t('settings.close')} onClose={onClose} stableSize>
      <div className="flex flex-col gap-5">
        <div
          role="tablist"
          aria-label={t('settings.tabsLabel')}
          className="flex flex-wrap gap-2 border-b border-line pb-3"
          onKeyDown={onTabKey}
        >
          {listed.map((rule) => (
            <button
              key={rule.id}
              ref={(element) => {
                if (element) tabButtons.current.set(rule.id, element);
                else tabButtons.current.delete(rule.id);
              }}
              type="button"
              role="tab"
              id={`${ids}-tab-${rule.id}`}
              aria-selected={rule.id === current}
              aria-controls={`${ids}-panel`}
              tabIndex={rule.id === current ? 0 : -1}
              onClick={() => setSelected(rule.id)}
              className={`dw-button dw-button-sm ${rule.id === current ? 'dw-button-primary' : 'dw-button-ghost'}`}
            >
              {t(rule.labelKey)}
            </button>
          ))}
        </div>
        <div
          ref={panel}
          role="tabpanel"
          id={`${ids}-panel`}
          aria-labelledby={`${ids}-tab-${current}`}
          data-emphasis={outlined ? 'true' : undefined}
          className={`rounded-[var(--radius-card)] transition-[outline-color] ${
            outlined ? 'outline outline-2 outline-offset-4 outline-[rgb(var(--color-matcha))]' : ''
          }`}
        >
          {current !== 'goal' && <Current />}
          {keepGoal && (
            <div hidden={current !== 'goal'}>
              <GoalTab />
            </div>
          )}
        </div>
      </div>
    </DialogFrame>
  );
}
