import { useTheme } from '../../contexts/ThemeContext';
import { themeColors, type ThemeColors } from '../../theme/themes';

/** The active theme's chart palette. */
export function useChartColors(): ThemeColors {
  return themeColors(useTheme().theme);
}

/** `from` moved towards `to` by a share (0–1), each channel rounded; both "#RRGGBB". */
export function blendHex(from: string, to: string, share: number): string {
  const channel = (hex: string, index: number) => parseInt(hex.slice(1 + index * 2, 3 + index * 2), 16);
  const mixed = [0, 1, 2].map((index) => {
    const value = Math.round(channel(from, index) + (channel(to, index) - channel(from, index)) * share);
    return value.toString(16).padStart(2, '0');
  });
  return `#${mixed.join('')}`.toUpperCase();
}
