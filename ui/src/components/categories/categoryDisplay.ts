/** The parts of a category record that decide how it is shown. */
export interface CategoryLike {
  name: string;
  color?: string | null;
  starter_key?: string | null;
}

export const FALLBACK_CATEGORY_COLOR = '#858585';

/** Stored starter names (trimmed, lower case) and the key of their translated name. */
const STARTER_NAME_KEYS: Readonly<Record<string, string>> = {
  'deep work': 'categories.deepWork',
  'focused work': 'categories.deepWork',
  reading: 'categories.reading',
  studying: 'categories.studying',
};

/** Starter names drawn in a fixed colour whatever their stored colour ("focused work" is not one). */
const STARTER_COLORS: Readonly<Record<string, string>> = {
  'deep work': '#FF4A40',
  reading: '#718DA4',
  studying: '#B58A3A',
};

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

function normalizedName(name: string): string {
  return name.trim().toLowerCase();
}

function hasOwn(table: Readonly<Record<string, string>>, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(table, key);
}

export function isStarterName(name: string): boolean {
  return hasOwn(STARTER_NAME_KEYS, normalizedName(name));
}

/**
 * A record is a starter category when it carries a starter key, or, without one, when its name is a
 * starter name; a bare name is tested by the name alone.
 */
export function isStarterCategory(category: CategoryLike | string): boolean {
  if (typeof category === 'string') return isStarterName(category);
  if (category.starter_key) return true;
  return isStarterName(category.name);
}

/** Starter names in the current language; every other name exactly as stored. */
export function categoryDisplayName(name: string, t: (key: string) => string): string {
  const key = normalizedName(name);
  return hasOwn(STARTER_NAME_KEYS, key) ? t(STARTER_NAME_KEYS[key]!) : name;
}

/**
 * The fixed starter colour, else the stored colour when it is "#" and six hex digits, else grey.
 * Takes a record, or a bare name and colour.
 */
export function categoryDisplayColor(category: CategoryLike | string, storedColor?: string | null): string {
  const name = typeof category === 'string' ? category : category.name;
  const color = typeof category === 'string' ? storedColor : category.color;
  const key = normalizedName(name);
  if (hasOwn(STARTER_COLORS, key)) return STARTER_COLORS[key]!;
  if (typeof color === 'string' && HEX_COLOR.test(color)) return color;
  return FALLBACK_CATEGORY_COLOR;
}
