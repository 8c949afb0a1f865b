import type { DictionaryFragment } from '../fragment';

// The desktop update dialog.
export const fragment: DictionaryFragment = {
  en: {
    updater: {
      title: "WHAT'S NEW IN VELTUMO",
      version: 'Veltumo Desktop',
      description:
        'A new version of Veltumo is ready. Update now or leave it for later — your tasks and settings stay right where they are.',
      downloading: 'Downloading update',
      installing: 'Installing and restarting',
      error: 'The update could not be installed. Veltumo will keep running normally; try again later.',
      later: 'LATER',
      updateNow: 'UPDATE NOW',
      retry: 'TRY AGAIN',
    },
  },
  pt: {
    updater: {
      title: 'NOVIDADES DO VELTUMO',
      version: 'Veltumo Desktop',
      description:
        'Uma nova versão do Veltumo está pronta. Atualize agora ou deixe para depois — suas tarefas e configurações continuam exatamente onde estão.',
      downloading: 'Baixando atualização',
      installing: 'Instalando e reiniciando',
      error: 'Não foi possível instalar a atualização. O Veltumo continuará funcionando normalmente; tente novamente mais tarde.',
      later: 'DEPOIS',
      updateNow: 'ATUALIZAR AGORA',
      retry: 'TENTAR NOVAMENTE',
    },
  },
  es: {
    updater: {
      title: 'NOVEDADES DE VELTUMO',
      version: 'Veltumo Desktop',
      description:
        'Hay una nueva versión de Veltumo lista. Actualiza ahora o déjalo para más tarde: tus tareas y ajustes se quedan tal como están.',
      downloading: 'Descargando actualización',
      installing: 'Instalando y reiniciando',
      error: 'No se pudo instalar la actualización. Veltumo seguirá funcionando con normalidad; inténtalo de nuevo más tarde.',
      later: 'MÁS TARDE',
      updateNow: 'ACTUALIZAR AHORA',
      retry: 'INTENTAR DE NUEVO',
    },
  },
};
