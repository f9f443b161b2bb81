// Every catalogue at once, for the code that checks them all side by side (the tests). The window
// itself reads them through catalogue-store.ts, which loads the other languages on first use;
// importing this module also makes them all available there.
import { addCatalogue, type Catalogue } from './catalogue-store';
import { en } from './catalogues/en';
import { msMY } from './catalogues/ms-MY';
import { zhCN } from './catalogues/zh-CN';

export type { Catalogue, CatalogueKey } from './catalogue-store';
export { catalogueFor, english, supportedLocales, translate } from './catalogue-store';

export const messageCatalogues: Readonly<Record<'en' | 'zh-CN' | 'ms-MY', Catalogue>> = {
  en,
  'zh-CN': zhCN,
  'ms-MY': msMY,
};

addCatalogue('zh-CN', zhCN);
addCatalogue('ms-MY', msMY);
