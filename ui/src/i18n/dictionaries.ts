import type { Dictionary } from './dictionary';
import { en } from './en';
import { es } from './es';
import type { DictionaryFragment } from './fragment';
import type { Language } from './languages';
import { mergeDictionaries } from './mergeDictionaries';
import { pt } from './pt';

// Every file in fragments/ exports `fragment`: the texts of one area in all three languages.
const FRAGMENTS = Object.values(
  import.meta.glob<DictionaryFragment>('./fragments/*.ts', { eager: true, import: 'fragment' }),
);

function withFragments(language: Language, base: Dictionary): Dictionary {
  return FRAGMENTS.reduce((merged, fragment) => mergeDictionaries(merged, fragment[language]), base);
}

export const DICTIONARIES: Record<Language, Dictionary> = {
  en: withFragments('en', en),
  pt: withFragments('pt', pt),
  es: withFragments('es', es),
};
