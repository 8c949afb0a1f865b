import type { ReactNode } from 'react';

/** A titled block of a settings tab, its heading written "[ TITLE ]". */
export function SettingsSection({
  title,
  titleId,
  children,
}: {
  title: string;
  titleId?: string;
  children: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-3">
      <h3 id={titleId} className="dw-heading-section text-espresso-soft">{`[ ${title.toUpperCase()} ]`}</h3>
      {children}
    </section>
  );
}
