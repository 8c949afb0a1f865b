import { useTranslation } from '../../contexts/LanguageContext';

export interface ChartDataRow {
  label: string;
  value: string;
}

/** The values of a chart as a table for screen readers (the drawing itself is hidden from them). */
export function ChartDataTable({ caption, rows }: { caption: string; rows: readonly ChartDataRow[] }) {
  const t = useTranslation();
  return (
    <table className="sr-only">
      <caption>{`${caption} · ${t('reports.chartSummary')}`}</caption>
      <tbody>
        {rows.map((row, index) => (
          <tr key={`${row.label}-${index}`}>
            <th scope="row">{row.label}</th>
            <td>{row.value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
