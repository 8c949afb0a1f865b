import { PlaceholderPage } from './PlaceholderPage';

export default function WeeklyTasksPage() {
  return <PlaceholderPage titleKey="nav.weeklyTasks" />;
}
