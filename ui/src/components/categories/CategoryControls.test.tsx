import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { CategoriesContextValue, Category } from '../../contexts/categories/categoryTypes';
import { CategoriesContext } from '../../contexts/categories/useCategories';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { CategoryControls } from './CategoryControls';

const row = (id: string, name: string, starter_key: string | null = null): Category => ({
  id,
  user_id: 'u1',
  name,
  color: '#6B6B6B',
  starter_key,
  created_at: '2026-01-01T00:00:00Z',
});

type Add = CategoriesContextValue['addCategory'];
type Delete = CategoriesContextValue['deleteCategory'];

/** The controls over a categories service whose add and delete answer what the test says. */
function setup(initial: Category[], options: { add?: Add; remove?: Delete; selected?: string | null } = {}) {
  const onSelect = vi.fn();
  const onTouched = vi.fn();
  const add = vi.fn(options.add ?? (async () => ({ data: null, error: { message: 'unexpected' } })));
  const remove = vi.fn(options.remove ?? (async () => ({ error: null })));

  function Harness() {
    const [categories, setCategories] = useState(initial);
    const value: CategoriesContextValue = {
      categories,
      loading: false,
      addCategory: add,
      deleteCategory: async (id) => {
        const answer = await remove(id);
        if (!answer.error) setCategories((list) => list.filter((c) => c.id !== id));
        return answer;
      },
      refetch: async () => {},
    };
    return (
      <CategoriesContext.Provider value={value}>
        <CategoryControls
          selectedCategoryId={options.selected ?? null}
          onSelectCategory={onSelect}
          onTouched={onTouched}
        />
      </CategoriesContext.Provider>
    );
  }
  render(
    <LanguageProvider>
      <Harness />
    </LanguageProvider>,
  );
  return { onSelect, onTouched, add, remove, user: userEvent.setup() };
}

const status = () => screen.getByRole('status');
const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe('new category', () => {
  it('shows duplicate and backend errors in the status line, then creates, selects and closes', async () => {
    const answers = [
      { data: null, error: { message: 'A category with this name already exists', code: 'CATEGORY_DUPLICATE' } },
      { data: null, error: { message: 'Failed to fetch' } },
      { data: row('n', 'Gym'), error: null },
    ];
    const { add, onSelect, onTouched, user } = setup([], { add: async () => answers.shift() });
    await user.click(screen.getByRole('button', { name: 'New category' }));
    const field = screen.getByPlaceholderText('Category name');
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('maxLength', '40');
    const create = screen.getByRole('button', { name: 'Create' });

    await user.type(field, '   ');
    expect(create).toBeDisabled();
    await user.type(field, ' Gym {Enter}');
    expect(status()).toHaveTextContent('A category with this name already exists.');
    await user.click(create);
    expect(status()).toHaveTextContent('Failed to fetch');
    expect(onSelect).not.toHaveBeenCalled();

    await user.click(create);
    expect(add.mock.calls).toEqual([['Gym'], ['Gym'], ['Gym']]);
    expect(onSelect).toHaveBeenCalledWith('n');
    expect(onTouched).toHaveBeenCalledTimes(1);
    expect(status()).toBeEmptyDOMElement();
    expect(screen.queryByPlaceholderText('Category name')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'New category' }));
    expect(screen.getByPlaceholderText('Category name')).toHaveValue('');
  });

  it('does not create twice while a creation runs', async () => {
    let finish!: () => void;
    const { add, user } = setup([], {
      add: () => new Promise((resolve) => (finish = () => resolve({ data: row('n', 'Gym'), error: null }))),
    });
    await user.click(screen.getByRole('button', { name: 'New category' }));
    await user.type(screen.getByPlaceholderText('Category name'), 'Gym{Enter}{Enter}');
    expect(screen.getByRole('button', { name: '...' })).toBeDisabled();
    await act(async () => finish());
    expect(add).toHaveBeenCalledTimes(1);
  });
});

describe('manage categories', () => {
  it('offers only custom categories for deletion', async () => {
    const { user } = setup([row('deep', 'Deep Work', 'deep_work'), row('read', 'reading '), row('gym', 'Gym')]);
    await user.click(screen.getByRole('button', { name: 'Manage categories' }));
    expect(screen.getByText('Custom categories')).toBeInTheDocument();
    const offered = screen.getAllByRole('button', { name: /^Delete category · / });
    expect(offered.map((button) => button.getAttribute('aria-label'))).toEqual(['Delete category · Gym']);
  });

  it('says so when there is no custom category', async () => {
    const { user } = setup([row('deep', 'Deep Work', 'deep_work')]);
    await user.click(screen.getByRole('button', { name: 'Manage categories' }));
    expect(screen.getByText('No custom categories yet.')).toBeInTheDocument();
  });
});

describe('delete confirmation', () => {
  async function openDialog(user: ReturnType<typeof userEvent.setup>, name: string) {
    await user.click(screen.getByRole('button', { name: 'Manage categories' }));
    await user.click(screen.getByRole('button', { name: `Delete category · ${name}` }));
    await nextFrame();
    return screen.getByRole('dialog', { name: '[ DELETE CATEGORY ]' });
  }

  it.each([
    [
      'in use',
      { message: 'Category is in use', code: 'CATEGORY_IN_USE' },
      'This category is in use. Reassign its activities, cycles and focus records before deleting it.',
    ],
    [
      'any other error',
      { message: 'The selected category was not deleted' },
      'The category could not be deleted. Try again.',
    ],
  ])('reports %s in the status line and closes', async (_case, error, text) => {
    const { onSelect, user } = setup([row('gym', 'Gym')], { remove: async () => ({ error }), selected: 'gym' });
    const dialog = await openDialog(user, 'Gym');
    expect(within(dialog).getByText('Gym')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Cancel' })).toHaveFocus();
    await user.click(within(dialog).getByRole('button', { name: 'Delete category' }));
    expect(status()).toHaveTextContent(text);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('cannot be dismissed while the delete runs', async () => {
    let finish!: () => void;
    const { remove, user } = setup([row('gym', 'Gym')], {
      remove: () => new Promise((resolve) => (finish = () => resolve({ error: null }))),
    });
    const dialog = await openDialog(user, 'Gym');
    await user.click(within(dialog).getByRole('button', { name: 'Delete category' }));
    expect(within(dialog).getByRole('button', { name: 'Deleting...' })).toBeDisabled();
    expect(within(dialog).getByRole('button', { name: 'Cancel' })).toBeDisabled();
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    await act(async () => finish());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(remove).toHaveBeenCalledWith('gym');
  });

  it.each([
    ['the only category, selected', [row('gym', 'Gym')], 'gym', [[null]]],
    ['the selected one among others', [row('deep', 'Deep Work', 'deep_work'), row('gym', 'Gym')], 'gym', [['deep']]],
    ['one that is not selected', [row('deep', 'Deep Work', 'deep_work'), row('gym', 'Gym')], 'deep', []],
  ])('deleting %s moves the selection as needed', async (_case, list, selected, calls) => {
    const { onSelect, user } = setup(list, { selected });
    const dialog = await openDialog(user, 'Gym');
    await user.click(within(dialog).getByRole('button', { name: 'Delete category' }));
    expect(onSelect.mock.calls).toEqual(calls);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(status()).toBeEmptyDOMElement();
  });
});
