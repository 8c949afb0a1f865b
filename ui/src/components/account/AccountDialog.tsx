import { useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useAuth } from '../../contexts/auth/AuthContext';
import { canChangePassword, isGoogleOnly, signInMethods } from '../../contexts/auth/identity';
import { removeAvatar, uploadAvatar } from '../../data/avatar';
import { DialogFrame } from '../dialog/DialogFrame';
import { Avatar } from './Avatar';
import { AvatarCropDialog } from './AvatarCropDialog';
import { ChangePasswordDialog } from './ChangePasswordDialog';
import { checkPhotoFile } from './photo';
import { useUserIdentity } from './useUserIdentity';

type Status = { text: string; tone: 'success' | 'error' } | null;

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="dw-control flex min-w-0 flex-col gap-1 p-3">
      <span className="dw-label-meta text-espresso-faint">{label}</span>
      <span className="truncate">{value || '—'}</span>
    </div>
  );
}

/** The account dialog: profile, profile photo and password. */
export default function AccountDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslation();
  const { user, profile, applyAvatarState } = useAuth();
  const identity = useUserIdentity();
  const picker = useRef<HTMLInputElement>(null);
  const [cropFile, setCropFile] = useState<File | null>(null);
  const [passwordOpen, setPasswordOpen] = useState(false);
  const [photoStatus, setPhotoStatus] = useState<Status>(null);
  const [securityStatus, setSecurityStatus] = useState<string | null>(null);
  const [removing, setRemoving] = useState(false);
  const hasPhoto = Boolean(profile?.has_avatar);
  const methods = signInMethods(user);

  function onPick(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0] ?? null;
    event.target.value = '';
    const problem = checkPhotoFile(file);
    if (problem) {
      setPhotoStatus({ text: t(`account.photoError_${problem}`), tone: 'error' });
      return;
    }
    setPhotoStatus(null);
    setCropFile(file);
  }

  async function upload(image: Blob): Promise<boolean> {
    const userId = user?.id;
    const result = await uploadAvatar(image);
    if (result.error !== null) {
      console.error('[account] Avatar upload failed', result.error);
      return false;
    }
    if (userId) applyAvatarState(result.data, userId);
    setCropFile(null);
    setPhotoStatus({ text: t('account.photoSaved'), tone: 'success' });
    return true;
  }

  async function remove() {
    const userId = user?.id;
    if (!userId) return;
    setRemoving(true);
    setPhotoStatus(null);
    const result = await removeAvatar();
    setRemoving(false);
    if (result.error !== null) {
      console.error('[account] Avatar removal failed', result.error);
      setPhotoStatus({ text: t('account.photoRemoveError'), tone: 'error' });
      return;
    }
    applyAvatarState(result.data, userId);
    setPhotoStatus({ text: t('account.photoRemoved'), tone: 'success' });
  }

  const subDialogOpen = cropFile !== null || passwordOpen;

  return (
    <DialogFrame
      title={t('account.title')}
      closeLabel={t('settings.close')}
      onClose={onClose}
      closeOnKey={!subDialogOpen}
      closeOnBackdrop={!subDialogOpen}
    >
      <div className="flex flex-col gap-6">
        <section className="flex flex-col gap-4">
          <h3 className="dw-heading-section">{`[ ${t('account.profile')} ]`}</h3>
          <div className="flex items-center gap-4">
            <Avatar url={identity.avatarUrl} initials={identity.initials} size={64} />
            <div className="min-w-0">
              <p className="truncate font-bold uppercase">{identity.name}</p>
              <p className="text-sm text-espresso-soft">
                {hasPhoto ? t('account.customAvatar') : t('account.defaultAvatar')}
              </p>
            </div>
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <Tile label={t('account.displayName')} value={identity.name} />
            <Tile label={t('account.email')} value={identity.email} />
          </div>
        </section>

        <section className="dw-control flex flex-col gap-3 p-4">
          <div className="flex items-center justify-between">
            <h3 className="dw-heading-section">{t('account.profilePhoto')}</h3>
            <span className="dw-label-meta text-espresso-faint">{t('account.photoReady')}</span>
          </div>
          <input
            ref={picker}
            type="file"
            accept="image/jpeg,image/png,image/webp"
            className="hidden"
            data-testid="avatar-file"
            onChange={onPick}
          />
          <div className="flex flex-wrap gap-2">
            <button type="button" className="dw-button dw-button-secondary" onClick={() => picker.current?.click()}>
              {hasPhoto ? t('account.changeImage') : t('account.uploadImage')}
            </button>
            <button
              type="button"
              className="dw-button dw-button-danger"
              disabled={!hasPhoto || removing}
              onClick={() => void remove()}
            >
              {removing ? t('account.removingPhoto') : t('account.removeImage')}
            </button>
          </div>
          {photoStatus && (
            <p
              role={photoStatus.tone === 'error' ? 'alert' : 'status'}
              className={photoStatus.tone === 'error' ? 'text-clay' : 'text-matcha'}
            >
              {photoStatus.text}
            </p>
          )}
        </section>

        <section className="flex flex-col gap-3">
          <h3 className="dw-heading-section">{`[ ${t('account.security')} ]`}</h3>
          {isGoogleOnly(methods) ? (
            <div className="flex flex-col gap-1">
              <p className="font-bold">{t('account.password')}</p>
              <p className="text-sm text-espresso-soft">{t('account.googleSignInDescription')}</p>
            </div>
          ) : (
            <div className="flex items-center justify-between gap-3">
              <div className="flex flex-col gap-1">
                <p className="font-bold">{t('account.changePassword')}</p>
                <p className="text-sm text-espresso-soft">{t('account.securityDescription')}</p>
              </div>
              {canChangePassword(methods) && (
                <button
                  type="button"
                  className="dw-button dw-button-secondary"
                  onClick={() => {
                    setSecurityStatus(null);
                    setPasswordOpen(true);
                  }}
                >
                  {t('account.change')}
                </button>
              )}
            </div>
          )}
          {securityStatus && (
            <p role="status" className="text-matcha">
              {securityStatus}
            </p>
          )}
        </section>
      </div>

      {cropFile && (
        <AvatarCropDialog file={cropFile} onClose={() => setCropFile(null)} onUpload={upload} />
      )}
      {passwordOpen && (
        <ChangePasswordDialog
          onClose={() => setPasswordOpen(false)}
          onChanged={() => {
            setPasswordOpen(false);
            setSecurityStatus(t('auth.passwordUpdated'));
          }}
        />
      )}
    </DialogFrame>
  );
}
