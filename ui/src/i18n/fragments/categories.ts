import type { DictionaryFragment } from '../fragment';

// The category controls of the timer's session setup panel.
export const fragment: DictionaryFragment = {
  en: {
    timer: {
      newCategory: 'New category',
      categoryNamePlaceholder: 'Category name',
      create: 'Create',
      manageCategories: 'Manage categories',
      customCategories: 'Custom categories',
      deleteCategory: 'Delete category',
      noCustomCategories: 'No custom categories yet.',
      deleteCategoryTitle: 'Delete category',
      deleteCategoryDescription:
        'This category will be permanently removed. Focus history and linked activities must be reassigned before deletion.',
      categoryDuplicate: 'A category with this name already exists.',
      categoryInUse: 'This category is in use. Reassign its activities, cycles and focus records before deleting it.',
      categoryDeleteFailed: 'The category could not be deleted. Try again.',
    },
  },
  pt: {
    timer: {
      newCategory: 'Nova categoria',
      categoryNamePlaceholder: 'Nome da categoria',
      create: 'Criar',
      manageCategories: 'Gerenciar categorias',
      customCategories: 'Categorias personalizadas',
      deleteCategory: 'Excluir categoria',
      noCustomCategories: 'Nenhuma categoria personalizada ainda.',
      deleteCategoryTitle: 'Excluir categoria',
      deleteCategoryDescription:
        'Esta categoria será removida permanentemente. O histórico de foco e as atividades vinculadas precisam ser reatribuídos antes da exclusão.',
      categoryDuplicate: 'Já existe uma categoria com este nome.',
      categoryInUse:
        'Esta categoria está em uso. Reatribua suas atividades, ciclos e registros de foco antes de excluí-la.',
      categoryDeleteFailed: 'Não foi possível excluir a categoria. Tente novamente.',
    },
  },
  es: {
    timer: {
      newCategory: 'Nueva categoría',
      categoryNamePlaceholder: 'Nombre de la categoría',
      create: 'Crear',
      manageCategories: 'Gestionar categorías',
      customCategories: 'Categorías personalizadas',
      deleteCategory: 'Eliminar categoría',
      noCustomCategories: 'Aún no hay categorías personalizadas.',
      deleteCategoryTitle: 'Eliminar categoría',
      deleteCategoryDescription:
        'Esta categoría se eliminará de forma permanente. El historial de enfoque y las actividades vinculadas deben reasignarse antes de eliminarla.',
      categoryDuplicate: 'Ya existe una categoría con este nombre.',
      categoryInUse:
        'Esta categoría está en uso. Reasigna sus actividades, ciclos y registros de enfoque antes de eliminarla.',
      categoryDeleteFailed: 'No se pudo eliminar la categoría. Inténtalo de nuevo.',
    },
  },
};
