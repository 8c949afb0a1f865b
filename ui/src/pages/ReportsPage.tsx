import { PlaceholderPage } from './PlaceholderPage';

export default function ReportsPage() {
  return <PlaceholderPage titleKey="nav.reports" />;
}
