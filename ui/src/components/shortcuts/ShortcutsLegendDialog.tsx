import { useTranslation } from '../../contexts/LanguageContext';
import type { ShortcutRow } from '../../contexts/shortcuts/keyboardShortcutsContext';
import { DialogFrame } from '../dialog/DialogFrame';
import { KeyCaps } from './KeyCaps';

/** The shortcuts legend: every action's keys and label. Shortcuts are off while it is open. */
export function ShortcutsLegendDialog({ rows, onClose }: { rows: readonly ShortcutRow[]; onClose: () => void }) {
  const t = useTranslation();
  return (
    <DialogFrame title={t('settings.shortcutsTitle')} closeLabel={t('settings.close')} onClose={onClose}>
      <div className="flex flex-col gap-4">
        <table className="w-full text-sm">
          <tbody>
            {rows.map((row) => (
              <tr key={row.id} className="border-b border-line last:border-b-0">
                <td className="py-2 pr-4 align-middle whitespace-nowrap">
                  <KeyCaps binding={row.key} />
                </td>
                <td className="py-2 align-middle text-espresso">{t(row.labelKey)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <p className="text-xs text-espresso-faint">{t('settings.shortcutsHint')}</p>
      </div>
    </DialogFrame>
  );
}
