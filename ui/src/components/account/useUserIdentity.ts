import { useMemo } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useAuth } from '../../contexts/auth/AuthContext';
import { avatarUrl, displayName, initials } from '../../contexts/auth/identity';
import { runtimeConfig } from '../../data/supabaseClient';

export interface UserIdentity {
  name: string;
  initials: string;
  email: string;
  avatarUrl: string | null;
}

/** Name, initials and avatar address of the signed-in user, as the shell and account dialog show them. */
export function useUserIdentity(): UserIdentity {
  const t = useTranslation();
  const { user, profile } = useAuth();
  return useMemo(() => {
    const name = displayName(user, profile, t);
    return {
      name,
      initials: initials(name),
      email: user?.email?.trim() ?? '',
      avatarUrl: avatarUrl(user?.id, profile, runtimeConfig()?.avatarBaseUrl),
    };
  }, [user, profile, t]);
}
