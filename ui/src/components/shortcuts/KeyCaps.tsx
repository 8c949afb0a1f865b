import { Fragment } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { keyCaps } from '../../shortcuts/keyCaps';

/** A binding or accelerator drawn as key caps joined by "+" ("CTRL" + "ALT" + "M"). */
export function KeyCaps({ binding }: { binding: string }) {
  const t = useTranslation();
  const caps = keyCaps(binding, t('settings.keySpace'));
  return (
    <span className="inline-flex flex-wrap items-center gap-1 font-mono-ui text-xs">
      {caps.map((cap, index) => (
        <Fragment key={index}>
          {index > 0 && <span className="text-espresso-faint">+</span>}
          <kbd className="dw-control min-w-6 bg-cream-deep px-1.5 py-0.5 text-center text-espresso normal-case">
            {cap}
          </kbd>
        </Fragment>
      ))}
    </span>
  );
}
