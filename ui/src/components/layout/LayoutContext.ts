import { createContext, useContext } from 'react';

export interface LayoutService {
  /** Opens the settings dialog, scrolled to a section when given. */
  onOpenSettings: (section?: string) => void;
  /** True while the navigation chrome is hidden. */
  zenActive: boolean;
}

export const LayoutContext = createContext<LayoutService | null>(null);

export function useLayout(): LayoutService {
  const service = useContext(LayoutContext);
  if (!service) throw new Error('useLayout must be used within the layout shell');
  return service;
}
