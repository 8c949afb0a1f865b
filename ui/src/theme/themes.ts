export type ThemeId = 'dark' | 'light' | 'forest' | 'espresso' | 'concrete' | 'glacier' | 'latte' | 'obsidian';

export const THEME_IDS: readonly ThemeId[] = [
  'dark',
  'light',
  'forest',
  'espresso',
  'concrete',
  'glacier',
  'latte',
  'obsidian',
];

export const THEME_STORAGE_KEY = 'deep-work-theme';
export const DEFAULT_THEME: ThemeId = 'dark';

/** Fixed labels, the same in every language. */
export const THEME_LABELS: Record<ThemeId, string> = {
  dark: 'Veltumo (Core)',
  light: 'Paper',
  forest: 'Forest Canopy',
  espresso: 'Espresso Warmth',
  concrete: 'Minimal Concrete',
  glacier: 'Nordic Glacier',
  latte: 'Oatmeal & Latte',
  obsidian: 'Obsidian Glow',
};

export const THEME_FAVICONS: Record<ThemeId, string> = {
  dark: '/favicon-dark.svg',
  light: '/favicon-light.svg',
  forest: '/favicon-forest.svg',
  espresso: '/favicon-espresso.svg',
  concrete: '/favicon-concrete.svg',
  glacier: '/favicon-glacier.svg',
  latte: '/favicon-latte.svg',
  obsidian: '/favicon-obsidian.svg',
};

/** Root element classes of the seven non-default themes. */
export const THEME_CLASSES: readonly ThemeId[] = THEME_IDS.filter((id) => id !== 'dark');

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === 'string' && (THEME_IDS as readonly string[]).includes(value);
}

export interface ThemeColors {
  surface: string;
  line: string;
  gridLine: string;
  ink: string;
  inkFaint: string;
  accent: string;
  accentSecondary: string;
  track: string;
  cursorFill: string;
}

const palette = (
  surface: string,
  line: string,
  gridLine: string,
  ink: string,
  inkFaint: string,
  accent: string,
  accentSecondary: string,
  track: string,
  cursorFill: string,
): ThemeColors => ({ surface, line, gridLine, ink, inkFaint, accent, accentSecondary, track, cursorFill });

/** The palette charts and the timer ring draw with. */
export const THEME_COLORS: Record<ThemeId, ThemeColors> = {
  dark: palette('#101010', '#333333', '#222222', '#E0E0E0', '#6B6B6B', '#FF3B30', '#FFFFFF', '#303030', 'rgba(255,255,255,0.04)'),
  light: palette('#FCFAF7', '#2A2822', '#DDD8D0', '#1C1B19', '#6E685F', '#FF3B30', '#1C1B19', '#D2CCC1', 'rgba(28,27,25,0.05)'),
  forest: palette('#222523', '#4B554B', '#303731', '#F0EBDD', '#8E917F', '#63C57D', '#C7B98D', '#384139', 'rgba(199,185,141,0.08)'),
  espresso: palette('#2C2420', '#4E4039', '#3B302B', '#FDF8F5', '#A89080', '#D97706', '#FDF8F5', '#4A3C35', 'rgba(217,119,6,0.08)'),
  concrete: palette('#262626', '#4A4A4A', '#383838', '#F5F5F5', '#929292', '#E5E5E5', '#FFFFFF', '#4A4A4A', 'rgba(229,229,229,0.06)'),
  glacier: palette('#182633', '#2D4356', '#233545', '#F0F9FF', '#84A2BB', '#38BDF8', '#F0F9FF', '#29445A', 'rgba(56,189,248,0.08)'),
  latte: palette('#F1EBE2', '#CFC3B2', '#DED4C5', '#4A4238', '#73685C', '#C49A76', '#4A4238', '#D8CFC1', 'rgba(74,66,56,0.05)'),
  obsidian: palette('#1A1A22', '#3A3A48', '#2A2A35', '#FAFAFA', '#88889D', '#FF3B30', '#FAFAFA', '#454556', 'rgba(255,59,48,0.08)'),
};

export function themeColors(theme: string): ThemeColors {
  return isThemeId(theme) ? THEME_COLORS[theme] : THEME_COLORS.dark;
}

export type CycleStepKind = 'subject' | 'short_break' | 'long_break';

const STEP_COLORS: Record<ThemeId, Record<CycleStepKind, string>> = {
  dark: { subject: '#FF3B30', short_break: '#FFFFFF', long_break: '#8A8A8A' },
  light: { subject: '#FF3B30', short_break: '#FFFFFF', long_break: '#8A8A8A' },
  forest: { subject: '#63C57D', short_break: '#C7B98D', long_break: '#8E917F' },
  espresso: { subject: '#D97706', short_break: '#FDF8F5', long_break: '#D7C4B7' },
  concrete: { subject: '#E5E5E5', short_break: '#FFFFFF', long_break: '#737373' },
  glacier: { subject: '#38BDF8', short_break: '#F0F9FF', long_break: '#93C5FD' },
  latte: { subject: '#C49A76', short_break: '#4A4238', long_break: '#8C8173' },
  obsidian: { subject: '#FF3B30', short_break: '#FAFAFA', long_break: '#6E6E80' },
};

/** The colour of a study-cycle step kind in a theme; unknown themes read as dark. */
export function cycleStepColor(theme: string, kind: string, fallback: string): string {
  const colors = isThemeId(theme) ? STEP_COLORS[theme] : STEP_COLORS.dark;
  return kind in colors ? colors[kind as CycleStepKind] : fallback;
}
