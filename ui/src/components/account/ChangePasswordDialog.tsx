import { Eye, EyeOff } from 'lucide-react';
import { useId, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useNewPasswordForm } from '../../contexts/auth/useNewPasswordForm';
import { DialogFrame } from '../dialog/DialogFrame';

function PasswordField({ label, value, onChange, disabled }: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  disabled: boolean;
}) {
  const t = useTranslation();
  const id = useId();
  const [visible, setVisible] = useState(false);
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="dw-label-meta text-espresso-soft">
        {label}
      </label>
      <div className="flex gap-2">
        <input
          id={id}
          className="dw-input"
          type={visible ? 'text' : 'password'}
          autoComplete="new-password"
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
        <button
          type="button"
          className="dw-button dw-button-secondary"
          aria-label={visible ? t('account.hidePassword') : t('account.showPassword')}
          aria-pressed={visible}
          onClick={() => setVisible((v) => !v)}
        >
          {visible ? <EyeOff size={15} aria-hidden="true" /> : <Eye size={15} aria-hidden="true" />}
        </button>
      </div>
    </div>
  );
}

export function ChangePasswordDialog({ onClose, onChanged }: { onClose: () => void; onChanged: () => void }) {
  const t = useTranslation();
  const { password, setPassword, confirmation, setConfirmation, busy, error, submit } = useNewPasswordForm(() => {
    setPassword('');
    setConfirmation('');
    onChanged();
  });

  return (
    <DialogFrame
      title={t('account.changePassword')}
      closeLabel={t('settings.close')}
      onClose={() => {
        if (!busy) onClose();
      }}
      closeOnKey={!busy}
      centered
    >
      <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
        <p className="text-espresso-soft">{t('account.changePasswordDescription')}</p>
        <PasswordField label={t('auth.newPassword')} value={password} onChange={setPassword} disabled={busy} />
        <PasswordField
          label={t('auth.confirmPassword')}
          value={confirmation}
          onChange={setConfirmation}
          disabled={busy}
        />
        {error && (
          <p role="alert" className="text-clay">
            {error}
          </p>
        )}
        <button type="submit" className="dw-button dw-button-primary" disabled={busy}>
          {busy ? t('account.updatingPassword') : t('auth.updatePassword')}
        </button>
      </form>
    </DialogFrame>
  );
}
