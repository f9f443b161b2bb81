// Lint for the shape of the UI, not its style: imports point one way and never in a circle.
//   pages/<page>  may import the shared code (components, config, generated, i18n, lib) and itself;
//                 never another page and never the frame (app/).
//   shared code   never imports the frame nor a page; the one exception is the catalogue merge in
//                 i18n/, which reads each page's messages/ folder.
//   app/          the frame composes the pages and may import any of them.
// Test support (src/test/) renders whole frames and is outside the zones.
// The parser is Babel's: it reads TypeScript syntax without the compiler's JavaScript API.
import { readdirSync } from 'node:fs';
import babelParser from '@babel/eslint-parser';
import checkFile from 'eslint-plugin-check-file';
import importPlugin from 'eslint-plugin-import';

const pages = readdirSync(new URL('./src/pages', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const shared = ['./src/components', './src/config', './src/generated', './src/i18n', './src/lib'];

export default [
  { ignores: ['dist/**', 'node_modules/**', 'browser-tests/**', 'scripts/**'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: { babelrc: false, configFile: false, presets: [['@babel/preset-typescript', { isTSX: true, allExtensions: true }]] },
      },
    },
    plugins: { import: importPlugin, 'check-file': checkFile },
    settings: {
      'import/resolver': { typescript: { project: './tsconfig.json' } },
      'import/extensions': ['.ts', '.tsx'],
      // Packages are never followed: their type files are not Babel's to read.
      'import/ignore': ['node_modules'],
    },
    rules: {
      // Request files are named verb-noun in kebab case (list-contacts.ts), as the command is.
      'check-file/filename-naming-convention': [
        'error',
        { 'src/**/api/*.ts': 'KEBAB_CASE', 'src/**/messages/*.ts': '+([a-z])?(-+([A-Z]))' },
        { ignoreMiddleExtensions: true },
      ],
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-unresolved': 'error',
      'import/no-restricted-paths': [
        'error',
        {
          zones: [
            ...pages.map((page) => ({
              target: `./src/pages/${page}`,
              from: './src/pages',
              except: [`./${page}`],
              message: 'A page never imports another page: move what both need into the shared code.',
            })),
            {
              target: './src/pages',
              from: './src/app',
              message: 'A page never imports the frame: what pages read from it lives in lib/ and config/.',
            },
            {
              target: shared,
              from: './src/app',
              message: 'Shared code never imports the frame.',
            },
            {
              target: shared.filter((dir) => dir !== './src/i18n'),
              from: './src/pages',
              message: 'Shared code never imports a page.',
            },
            {
              target: './src/i18n',
              from: './src/pages',
              except: pages.map((page) => `./${page}/messages`),
              message: 'The catalogues read only the pages\u2019 messages folders.',
            },
          ],
        },
      ],
    },
  },
];
