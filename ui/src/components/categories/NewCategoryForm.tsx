import { useEffect, useRef, type FormEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';

export const CATEGORY_NAME_MAX_LENGTH = 40;

export interface NewCategoryFormProps {
  id?: string;
  value: string;
  creating: boolean;
  onChange: (value: string) => void;
  onSubmit: () => void;
}

/** The inline "new category" form: one name field and a create button. */
export function NewCategoryForm({ id, value, creating, onChange, onSubmit }: NewCategoryFormProps) {
  const t = useTranslation();
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    field.current?.focus();
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form id={id} className="flex items-center gap-2" onSubmit={submit}>
      <input
        ref={field}
        type="text"
        className="dw-input min-w-0 flex-1"
        maxLength={CATEGORY_NAME_MAX_LENGTH}
        placeholder={t('timer.categoryNamePlaceholder')}
        aria-label={t('timer.categoryNamePlaceholder')}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="submit"
        className="dw-button dw-button-primary dw-button-sm"
        disabled={creating || !value.trim()}
      >
        {creating ? '...' : t('timer.create')}
      </button>
    </form>
  );
}
