import type { DictionaryFragment } from '../fragment';

// The Data tab of the settings dialog: exporting the user's data and importing an export.
export const fragment: DictionaryFragment = {
  en: {
    dataTransfer: {
      exportTitle: 'EXPORT DATA',
      exportDescription:
        'Download your focus sessions as a spreadsheet file, or everything you stored as one file that Veltumo can import on another machine.',
      exportCsv: 'Export sessions (CSV)',
      exportJson: 'Export everything (JSON)',
      exporting: 'Preparing the file…',
      exported: 'File ready: {name}',
      exportFailed: 'Could not read your data. Try again.',
      csvNote: 'Times are in this device’s time zone. Text starting with = + - or @ gets a leading apostrophe so spreadsheets do not run it.',
      importTitle: 'IMPORT DATA',
      importDescription:
        'Add the contents of a Veltumo export (JSON) to this account. Categories are matched by name; focus sessions already stored are skipped. If anything in the file is wrong, nothing is imported.',
      importChoose: 'Import data',
      importReading: 'Reading the file…',
      importSending: 'Sending part {sent} of {total}…',
      importCommitting: 'Importing…',
      importDone: 'Import complete: {sessions} focus sessions, {activities} weekly activities, {tasks} daily tasks, {cycles} study cycles.',
      importFailed: 'The import failed and nothing was changed.',
      importDamaged: 'This file is damaged or incomplete. Nothing was imported.',
      importNotExport: 'This file is not a Veltumo data export. Nothing was imported.',
      importNewerVersion:
        'This file was exported by a newer version of Veltumo. Update Veltumo and try again. Nothing was imported.',
      importTooLarge: 'This file is too large to import (at most 64 MB). Nothing was imported.',
      importIncomplete: 'The upload was interrupted. Start the import again. Nothing was imported.',
      progressLabel: 'Import progress',
    },
  },
  pt: {
    dataTransfer: {
      exportTitle: 'EXPORTAR DADOS',
      exportDescription:
        'Baixe suas sessões de foco como planilha, ou tudo o que você guardou em um arquivo que o Veltumo pode importar em outra máquina.',
      exportCsv: 'Exportar sessões (CSV)',
      exportJson: 'Exportar tudo (JSON)',
      exporting: 'Preparando o arquivo…',
      exported: 'Arquivo pronto: {name}',
      exportFailed: 'Não foi possível ler seus dados. Tente novamente.',
      csvNote: 'Os horários estão no fuso deste dispositivo. Textos que começam com = + - ou @ recebem um apóstrofo para que planilhas não os executem.',
      importTitle: 'IMPORTAR DADOS',
      importDescription:
        'Adicione o conteúdo de uma exportação do Veltumo (JSON) a esta conta. As categorias são associadas pelo nome; sessões de foco já salvas são ignoradas. Se algo no arquivo estiver errado, nada é importado.',
      importChoose: 'Importar dados',
      importReading: 'Lendo o arquivo…',
      importSending: 'Enviando parte {sent} de {total}…',
      importCommitting: 'Importando…',
      importDone: 'Importação concluída: {sessions} sessões de foco, {activities} atividades semanais, {tasks} tarefas diárias, {cycles} ciclos de estudo.',
      importFailed: 'A importação falhou e nada foi alterado.',
      importDamaged: 'Este arquivo está danificado ou incompleto. Nada foi importado.',
      importNotExport: 'Este arquivo não é uma exportação de dados do Veltumo. Nada foi importado.',
      importNewerVersion:
        'Este arquivo foi exportado por uma versão mais nova do Veltumo. Atualize o Veltumo e tente novamente. Nada foi importado.',
      importTooLarge: 'Este arquivo é grande demais para importar (no máximo 64 MB). Nada foi importado.',
      importIncomplete: 'O envio foi interrompido. Comece a importação de novo. Nada foi importado.',
      progressLabel: 'Progresso da importação',
    },
  },
  es: {
    dataTransfer: {
      exportTitle: 'EXPORTAR DATOS',
      exportDescription:
        'Descarga tus sesiones de enfoque como hoja de cálculo, o todo lo que guardaste en un archivo que Veltumo puede importar en otro equipo.',
      exportCsv: 'Exportar sesiones (CSV)',
      exportJson: 'Exportar todo (JSON)',
      exporting: 'Preparando el archivo…',
      exported: 'Archivo listo: {name}',
      exportFailed: 'No se pudieron leer tus datos. Inténtalo de nuevo.',
      csvNote: 'Las horas están en la zona horaria de este dispositivo. El texto que empieza con = + - o @ lleva un apóstrofo delante para que las hojas de cálculo no lo ejecuten.',
      importTitle: 'IMPORTAR DATOS',
      importDescription:
        'Añade el contenido de una exportación de Veltumo (JSON) a esta cuenta. Las categorías se emparejan por nombre; las sesiones de enfoque ya guardadas se omiten. Si algo del archivo está mal, no se importa nada.',
      importChoose: 'Importar datos',
      importReading: 'Leyendo el archivo…',
      importSending: 'Enviando parte {sent} de {total}…',
      importCommitting: 'Importando…',
      importDone: 'Importación completa: {sessions} sesiones de enfoque, {activities} actividades semanales, {tasks} tareas diarias, {cycles} ciclos de estudio.',
      importFailed: 'La importación falló y no se cambió nada.',
      importDamaged: 'Este archivo está dañado o incompleto. No se importó nada.',
      importNotExport: 'Este archivo no es una exportación de datos de Veltumo. No se importó nada.',
      importNewerVersion:
        'Este archivo se exportó con una versión más reciente de Veltumo. Actualiza Veltumo e inténtalo de nuevo. No se importó nada.',
      importTooLarge: 'Este archivo es demasiado grande para importarlo (como máximo 64 MB). No se importó nada.',
      importIncomplete: 'La subida se interrumpió. Empieza la importación de nuevo. No se importó nada.',
      progressLabel: 'Progreso de la importación',
    },
  },
};
