import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { describe, expect, it } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { DICTIONARIES } from '../../i18n/dictionaries';
import { lookup } from '../../i18n/translate';
import { CategoryBadge } from './CategoryBadge';
import { categoryDisplayColor, categoryDisplayName, isStarterCategory } from './categoryDisplay';

const inLanguage = (language: 'en' | 'pt' | 'es') => (key: string) => lookup(DICTIONARIES, language, key);

describe('category display rules', () => {
  it.each([
    // name, color, starter_key, en, pt, es, display colour, starter
    [' Reading ', '#123456', null, 'Reading', 'Leitura', 'Lectura', '#718DA4', true],
    ['DEEP WORK', '#123456', null, 'Deep Work', 'Trabalho', 'Deep Work', '#FF4A40', true],
    ['studying', '#123456', null, 'Studying', 'Estudo', 'Estudio', '#B58A3A', true],
    ['Focused Work', '#12aB34', null, 'Deep Work', 'Trabalho', 'Deep Work', '#12aB34', true],
    ['focused work', '#abc', null, 'Deep Work', 'Trabalho', 'Deep Work', '#858585', true],
    ['Gym', '#fff', null, 'Gym', 'Gym', 'Gym', '#858585', false],
    ['Gym', 'red', null, 'Gym', 'Gym', 'Gym', '#858585', false],
    ['Gym', '#1234567', null, 'Gym', 'Gym', 'Gym', '#858585', false],
    [' Gym ', '#A1B2C3', null, ' Gym ', ' Gym ', ' Gym ', '#A1B2C3', false],
    ['Reading list', '#A1B2C3', null, 'Reading list', 'Reading list', 'Reading list', '#A1B2C3', false],
    ['Writing', '#A1B2C3', 'writing', 'Writing', 'Writing', 'Writing', '#A1B2C3', true],
    ['', '#A1B2C3', null, '', '', '', '#A1B2C3', false],
  ] as const)('%j (%s)', (name, color, starterKey, en, pt, es, shown, starter) => {
    expect(categoryDisplayName(name, inLanguage('en'))).toBe(en);
    expect(categoryDisplayName(name, inLanguage('pt'))).toBe(pt);
    expect(categoryDisplayName(name, inLanguage('es'))).toBe(es);
    expect(categoryDisplayColor(name, color)).toBe(shown);
    expect(categoryDisplayColor({ name, color, starter_key: starterKey })).toBe(shown);
    expect(isStarterCategory({ name, color, starter_key: starterKey })).toBe(starter);
  });

  it('tests a bare name by the name alone', () => {
    expect(isStarterCategory(' reading ')).toBe(true);
    expect(isStarterCategory('Writing')).toBe(false);
  });
});

describe('category badge', () => {
  const renderBadge = (element: ReactElement) => {
    window.localStorage.setItem('deep-work-language', 'pt');
    return render(<LanguageProvider>{element}</LanguageProvider>);
  };

  it('shows the translated name with the full name as title, in the display colour', () => {
    const { container } = renderBadge(
      <CategoryBadge category={{ name: ' reading ', color: '#000000', starter_key: null }} />,
    );
    const badge = container.firstElementChild as HTMLElement;
    expect(badge).toHaveTextContent('Leitura');
    expect(badge).toHaveAttribute('title', 'Leitura');
    expect(badge.style.getPropertyValue('--category-color')).toBe('#718DA4');
  });

  it('takes a bare name and colour, and draws nothing without a name', () => {
    const { container } = renderBadge(
      <>
        <CategoryBadge name="Gym" color="tomato" />
        <CategoryBadge name="" color="#A1B2C3" />
        <CategoryBadge category={null} />
      </>,
    );
    expect(container.children).toHaveLength(1);
    expect((container.firstElementChild as HTMLElement).style.getPropertyValue('--category-color')).toBe('#858585');
  });
});
