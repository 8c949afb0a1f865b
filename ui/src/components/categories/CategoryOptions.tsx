import { useTranslation } from '../../contexts/LanguageContext';
import { categoryDisplayName } from './categoryDisplay';

interface CategoryOptionsProps {
  categories: readonly { id: string; name: string }[];
  /** The first, empty choice. */
  placeholder: string;
  /** A form that needs a category keeps its placeholder from being chosen again. */
  placeholderDisabled?: boolean;
}

/** The choices of a category select: the placeholder, then each category by its shown name. */
export function CategoryOptions({ categories, placeholder, placeholderDisabled = false }: CategoryOptionsProps) {
  const t = useTranslation();
  return (
    <>
      <option value="" disabled={placeholderDisabled}>
        {placeholder}
      </option>
      {categories.map((category) => (
        <option key={category.id} value={category.id}>
          {categoryDisplayName(category.name, t)}
        </option>
      ))}
    </>
  );
}
