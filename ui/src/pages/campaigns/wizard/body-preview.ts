// The body as a recipient would read it: parameters filled in with sample contact values, then
// WhatsApp's inline formatting split into styled runs, one line at a time.
import type { MetaParameter } from '@/lib/meta-template/model';

const SAMPLE_FIRST = 'Aisha';
const SAMPLE_LAST = 'Rahman';
const SAMPLES: Record<string, string> = {
  first_name: SAMPLE_FIRST,
  last_name: SAMPLE_LAST,
  display_name: `${SAMPLE_FIRST} ${SAMPLE_LAST}`,
  company: 'Harbour Bakery',
  phone: '+60 12-345 6789',
};

const PLACEHOLDER = /\{\{([^{}]*)\}\}/g;

const withSamples = (value: string) =>
  value.replace(PLACEHOLDER, (whole, key: string) => SAMPLES[key.trim()] ?? whole);

/** The body with each parameter's placeholder replaced by its value, samples filled in. */
export function previewBody(body: string, parameters: readonly MetaParameter[]): string {
  const values = new Map<string, string>();
  for (const parameter of parameters) if (!values.has(parameter.key)) values.set(parameter.key, withSamples(parameter.value));
  return body.replace(PLACEHOLDER, (whole, key: string) => values.get(key.trim()) ?? whole);
}

export type RunStyle = 'plain' | 'bold' | 'italic' | 'strike' | 'mono';
export interface FormattedRun {
  style: RunStyle;
  text: string;
}

const MARKS = /```([^\n]+?)```|\*([^*\n]+)\*|_([^_\n]+)_|~([^~\n]+)~/g;
const STYLES: RunStyle[] = ['mono', 'bold', 'italic', 'strike'];

/** One line split into runs by WhatsApp's marks; a mark never spans lines. */
export function formatLine(line: string): FormattedRun[] {
  const runs: FormattedRun[] = [];
  let at = 0;
  for (const match of line.matchAll(MARKS)) {
    const index = match.index ?? 0;
    if (index > at) runs.push({ style: 'plain', text: line.slice(at, index) });
    const group = [1, 2, 3, 4].find((n) => match[n] !== undefined) ?? 1;
    runs.push({ style: STYLES[group - 1], text: match[group] ?? '' });
    at = index + match[0].length;
  }
  if (at < line.length) runs.push({ style: 'plain', text: line.slice(at) });
  return runs;
}

/** The whole text as lines of runs. */
export function formatWhatsApp(text: string): FormattedRun[][] {
  return text.split('\n').map(formatLine);
}
