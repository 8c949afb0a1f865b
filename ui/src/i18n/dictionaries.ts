import type { Dictionary } from './dictionary';
import { en } from './en';
import { es } from './es';
import type { Language } from './languages';
import { pt } from './pt';

export const DICTIONARIES: Record<Language, Dictionary> = { en, pt, es };
