import type { DictionaryFragment } from '../fragment';

// The "Log a session" dialog.
export const fragment: DictionaryFragment = {
  en: {
    manualEntry: {
      title: 'Log a session',
      date: 'Date',
      duration: 'Duration',
      hrs: 'hrs',
      min: 'min',
      category: 'Category',
      selectCategory: 'Select a category',
      categoryRequired: 'Pick a category to continue',
      notes: 'Notes (optional)',
      notesPlaceholder: 'e.g. finished chapter 4',
      saveSession: 'Save session',
      saving: 'Saving…',
      saveError: 'Could not save the session. Try again.',
    },
    weeklyTasks: {
      required: 'Required',
    },
  },
  pt: {
    manualEntry: {
      title: 'Registrar uma sessão',
      date: 'Data',
      duration: 'Duração',
      hrs: 'h',
      min: 'min',
      category: 'Categoria',
      selectCategory: 'Selecione uma categoria',
      categoryRequired: 'Escolha uma categoria para continuar',
      notes: 'Notas (opcional)',
      notesPlaceholder: 'ex.: terminei o capítulo 4',
      saveSession: 'Salvar sessão',
      saving: 'Salvando…',
      saveError: 'Não foi possível salvar a sessão. Tente novamente.',
    },
    weeklyTasks: {
      required: 'Obrigatório',
    },
  },
  es: {
    manualEntry: {
      title: 'Registrar una sesión',
      date: 'Fecha',
      duration: 'Duración',
      hrs: 'h',
      min: 'min',
      category: 'Categoría',
      selectCategory: 'Selecciona una categoría',
      categoryRequired: 'Elige una categoría para continuar',
      notes: 'Notas (opcional)',
      notesPlaceholder: 'p. ej., terminé el capítulo 4',
      saveSession: 'Guardar sesión',
      saving: 'Guardando…',
      saveError: 'No se pudo guardar la sesión. Inténtalo de nuevo.',
    },
    weeklyTasks: {
      required: 'Obligatorio',
    },
  },
};
