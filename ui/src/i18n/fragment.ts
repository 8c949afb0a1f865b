import type { Dictionary } from './dictionary';
import type { Language } from './languages';

/**
 * The texts of one area of the application in the three languages. Each area keeps its keys in its own
 * file under `fragments/`; they are merged into the base dictionaries at start.
 */
export type DictionaryFragment = Record<Language, Dictionary>;
