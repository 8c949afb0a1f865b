import type { ReactNode } from 'react';
import { Placeholder } from './Placeholder';

/** One labelled figure: label, value and an optional detail line. */
export function FigureTile({ label, value, detail, loading }: { label: string; value: ReactNode; detail?: ReactNode; loading?: boolean }) {
  return (
    <div className="dw-card flex flex-col gap-1 p-4">
      <span className="dw-label-meta text-espresso-soft">{label}</span>
      {loading ? <Placeholder height={28} /> : <span className="font-mono text-2xl">{value}</span>}
      {detail && !loading ? <span className="text-xs text-espresso-soft">{detail}</span> : null}
    </div>
  );
}

/** A section heading written "[ TITLE ]" with an optional " · detail". */
export function SectionHeading({ title, detail }: { title: string; detail?: string }) {
  return <h2 className="dw-heading-section">{`[ ${title.toUpperCase()} ]${detail ? ` · ${detail}` : ''}`}</h2>;
}
