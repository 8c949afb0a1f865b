import type { Dictionary } from './dictionary';
import { en } from './en';
import { es } from './es';
import type { DictionaryFragment } from './fragment';
import type { Language } from './languages';
import { mergeDictionaries } from './mergeDictionaries';
import { pt } from './pt';

// Every file in fragments/ exports `fragment`: the texts of one area in all three languages. The texts
// of pages outside the sign-in code (the lazily loaded reports and cycles, the home page of the
// signed-in application) stay out of the start-up code: their page adds them when its chunk loads.
const FRAGMENTS = Object.values(
  import.meta.glob<DictionaryFragment>(
    ['./fragments/*.ts', '!./fragments/reports.ts', '!./fragments/cycles.ts', '!./fragments/home.ts'],
    { eager: true, import: 'fragment' },
  ),
);

function withFragments(language: Language, base: Dictionary): Dictionary {
  return FRAGMENTS.reduce((merged, fragment) => mergeDictionaries(merged, fragment[language]), base);
}

export const DICTIONARIES: Record<Language, Dictionary> = {
  en: withFragments('en', en),
  pt: withFragments('pt', pt),
  es: withFragments('es', es),
};

const addedFragments = new Set<DictionaryFragment>();

/** Adds a lazily loaded page's texts to the dictionaries (once; lookups see them from then on). */
export function addPageFragment(fragment: DictionaryFragment): void {
  if (addedFragments.has(fragment)) return;
  addedFragments.add(fragment);
  for (const language of Object.keys(DICTIONARIES) as Language[]) {
    DICTIONARIES[language] = mergeDictionaries(DICTIONARIES[language], fragment[language]);
  }
}
