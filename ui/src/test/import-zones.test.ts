// The lint zones catch the imports that would tie the UI in knots. Each case lints one line as if
// it stood in the named file, through the project's own ESLint command and configuration.
import { execFile } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';

const root = resolve(__dirname, '../..');
const run = promisify(execFile);

interface LintResult {
  messages: Array<{ ruleId: string | null; message: string }>;
}

async function lint(filePath: string, code: string): Promise<string[]> {
  // The cycle rule needs the file on disk, and the zones do not: it is off for the probe.
  const args = ['--stdin', '--stdin-filename', filePath, '--format', 'json', '--rule', 'import/no-cycle: off'];
  const running = run(resolve(root, 'node_modules/.bin/eslint'), args, { cwd: root });
  running.child.stdin?.end(`${code}\nexport const probe = 1;\n`);
  // ESLint exits 1 when it found problems; its report is still on standard output.
  const { stdout } = await running.catch((failure: { stdout?: string }) => ({ stdout: failure.stdout ?? '[]' }));
  const [result] = JSON.parse(stdout) as LintResult[];
  return result.messages.map((m) => m.ruleId ?? m.message);
}

const refused: Array<[string, string, string]> = [
  ['a page importing another page', 'src/pages/tools/zone-probe.ts', "import { listContacts } from '@/pages/contacts/api/list-contacts';"],
  ['a page importing another page by a relative path', 'src/pages/tools/zone-probe.ts', "import { listContacts } from '../contacts/api/list-contacts';"],
  ['a page importing the frame', 'src/pages/contacts/zone-probe.ts', "import { routes } from '@/app/routes';"],
  ['shared code importing a page', 'src/lib/zone-probe.ts', "import { listJobs } from '@/pages/tools/api/list-jobs';"],
  ['shared code importing the frame', 'src/components/zone-probe.ts', "import { App } from '@/app/App';"],
];
const allowed: Array<[string, string, string]> = [
  ['a page importing its own request', 'src/pages/contacts/zone-probe.ts', "import { listContacts } from './api/list-contacts';"],
  ['a page importing shared code', 'src/pages/contacts/zone-probe.ts', "import { useApp } from '@/lib/app-context';"],
  ['the frame importing a page', 'src/app/zone-probe.ts', "import { listJobs } from '@/pages/tools/api/list-jobs';"],
  ['the catalogues reading a page\u2019s messages', 'src/i18n/zone-probe.ts', "import { toolsEn } from '@/pages/tools/messages/en';"],
];

describe('import zones', () => {
  it('refuse what crosses a zone and allow what follows the arrows', async () => {
    const [refusals, allowances] = await Promise.all([
      Promise.all(refused.map(([, file, code]) => lint(file, code))),
      Promise.all(allowed.map(([, file, code]) => lint(file, code))),
    ]);
    refused.forEach(([label], i) => expect(refusals[i], label).toEqual(['import/no-restricted-paths']));
    allowed.forEach(([label], i) => expect(allowances[i], label).toEqual([]));
  }, 120_000);
});
