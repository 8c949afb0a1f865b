import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import type { CategoriesContextValue, Category } from '../../contexts/categories/categoryTypes';
import { CategoriesContext } from '../../contexts/categories/useCategories';
import type { ManualSessionInput } from '../../contexts/sessions/useSessionList';
import { LogSessionDialog } from './LogSessionDialog';

const category = (id: string, name: string): Category => ({
  id,
  user_id: 'u1',
  name,
  color: '#112233',
  starter_key: null,
  created_at: '2026-01-01T00:00:00Z',
});

function show({
  categories = [category('c1', 'Deep Work'), category('c2', 'Piano')],
  onSave = vi.fn(async (_input: ManualSessionInput) => ({ error: null as unknown })),
} = {}) {
  const onClose = vi.fn();
  const value: CategoriesContextValue = {
    categories,
    loading: false,
    addCategory: async () => undefined,
    deleteCategory: async () => ({ error: null }),
    refetch: async () => {},
  };
  localStorage.setItem('deep-work-language', 'en');
  render(
    <LanguageProvider>
      <CategoriesContext.Provider value={value}>
        <LogSessionDialog onSave={onSave} onClose={onClose} />
      </CategoriesContext.Provider>
    </LanguageProvider>,
  );
  return {
    onSave,
    onClose,
    hours: screen.getByRole('textbox', { name: 'Duration (hrs)' }),
    minutes: screen.getByRole('textbox', { name: 'Duration (min)' }),
    save: screen.getByRole('button', { name: 'Save session' }),
  };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 2, 4, 15, 20));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('log a session dialog', () => {
  it('starts at today, 0 h 30 min and the first category, and saves the total', async () => {
    const { onSave, onClose, save } = show();
    expect(screen.getByRole('dialog', { name: '[ LOG A SESSION ]' })).toBeInTheDocument();
    const date = screen.getByLabelText('Date');
    expect(date).toHaveValue('2026-03-04');
    expect(date).toHaveAttribute('max', '2026-03-04');
    expect(screen.getByRole('combobox', { name: /Category/ })).toHaveDisplayValue('Deep Work');

    fireEvent.change(date, { target: { value: '2026-03-09' } });
    expect(date).toHaveValue('2026-03-04'); // never past today
    fireEvent.change(date, { target: { value: '2026-02-27' } });

    await userEvent.clear(screen.getByRole('textbox', { name: 'Duration (hrs)' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Duration (hrs)' }), '1');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: /Category/ }), 'c2');
    await userEvent.type(screen.getByRole('textbox', { name: 'Notes (optional)' }), 'scales');
    await userEvent.click(save);
    expect(onSave).toHaveBeenCalledWith({ date: '2026-02-27', durationMinutes: 90, categoryId: 'c2', notes: 'scales' });
    await waitFor(() => expect(onClose).toHaveBeenCalled());
  });

  it.each([
    ['minutes 60', '0', '60', 'Duration (min)', 'Use a value between 0 and 59.'],
    ['empty hours', '', '30', 'Duration (hrs)', 'Enter a value.'],
    ['a fraction', '1.5', '0', 'Duration (hrs)', 'Use numbers only.'],
  ])('refuses %s with the message on that field', async (_name, hoursText, minutesText, field, message) => {
    const { onSave, onClose, hours, minutes, save } = show();
    await userEvent.clear(hours);
    if (hoursText) await userEvent.type(hours, hoursText);
    await userEvent.clear(minutes);
    await userEvent.type(minutes, minutesText);
    await userEvent.click(save);
    const input = screen.getByRole('textbox', { name: field });
    expect(input).toHaveAccessibleDescription(message);
    expect(onSave).not.toHaveBeenCalled();
    expect(save).toBeDisabled();

    await userEvent.type(input, '{Escape}');
    expect(input).toHaveValue(field === 'Duration (hrs)' ? '0' : '30');
    expect(input).not.toHaveAccessibleDescription();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(onClose).not.toHaveBeenCalled(); // Escape restored the field, the dialog stays
  });

  it('asks for at least one minute when the total is 0', async () => {
    const { onSave, minutes, save } = show();
    await userEvent.clear(minutes);
    await userEvent.type(minutes, '0');
    expect(save).toBeDisabled();
    await userEvent.type(minutes, '{Enter}');
    expect(minutes).toHaveAccessibleDescription('Use a value of at least 1.');
    expect(onSave).not.toHaveBeenCalled();
  });

  it('asks for a category when there is none', async () => {
    const { onSave, minutes } = show({ categories: [] });
    expect(screen.getByRole('combobox', { name: /Category/ })).toBeDisabled();
    expect(screen.getByRole('alert')).toHaveTextContent('Pick a category to continue');
    await userEvent.type(minutes, '{Enter}');
    expect(onSave).not.toHaveBeenCalled();
  });

  it('keeps every field as typed when the save fails', async () => {
    let finish: (value: { error: unknown }) => void = () => {};
    const onSave = vi.fn(() => new Promise<{ error: unknown }>((resolve) => (finish = resolve)));
    const { onClose, hours, minutes, save } = show({ onSave });
    await userEvent.clear(hours);
    await userEvent.type(hours, '2');
    await userEvent.clear(minutes);
    await userEvent.type(minutes, '15');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: /Category/ }), 'c2');
    await userEvent.type(screen.getByRole('textbox', { name: 'Notes (optional)' }), 'chapter 4');
    await userEvent.click(save);
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeDisabled();

    finish({ error: { message: 'offline' } });
    expect(await screen.findByText('Could not save the session. Try again.')).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    expect(hours).toHaveValue('2');
    expect(minutes).toHaveValue('15');
    expect(screen.getByRole('combobox', { name: /Category/ })).toHaveValue('c2');
    expect(screen.getByRole('textbox', { name: 'Notes (optional)' })).toHaveValue('chapter 4');
    expect(screen.getByLabelText('Date')).toHaveValue('2026-03-04');
    expect(screen.getByRole('button', { name: 'Save session' })).toBeEnabled();
  });
});
