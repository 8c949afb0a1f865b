import type { CSSProperties } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { categoryDisplayColor, categoryDisplayName, type CategoryLike } from './categoryDisplay';

export type CategoryBadgeProps =
  | { category: CategoryLike | null | undefined; name?: never; color?: never; className?: string }
  | { category?: never; name: string | null | undefined; color?: string | null; className?: string };

/** A one-line chip naming a category in its display colour; draws nothing without a name. */
export function CategoryBadge(props: CategoryBadgeProps) {
  const t = useTranslation();
  const name = props.category ? props.category.name : props.name;
  if (!name) return null;
  const color = props.category ? categoryDisplayColor(props.category) : categoryDisplayColor(name, props.color);
  const label = categoryDisplayName(name, t);

  // Only the colour is set on the element: the stylesheet's badge class mixes it with the theme's text colour.
  const style = { '--category-color': color } as CSSProperties;

  return (
    <span
      className={`dw-category-badge inline-flex max-w-full items-center border font-mono-ui font-bold uppercase ${
        props.className ?? ''
      }`}
      style={style}
      title={label}
      data-category-color={color}
    >
      <span className="truncate whitespace-nowrap">{label}</span>
    </span>
  );
}
