// The import workspace's state and actions. One busy flag covers every button; every failure
// raises the one error flag, which clears when a staging or a validation begins. Nothing polls:
// the preview and the session list change only through the user's actions. A filter answer that
// arrives after a newer request is dropped, so the table always shows the newest choice.
import { useCallback, useEffect, useRef, useState } from 'react';
import * as api from '../api/contact-import';
import { customTarget, fieldKeyFromHeader, initialMapping, unmappedHeaders } from '../components/imports/import-mapping';
import type {
  CustomFieldDefinition,
  DuplicatePair,
  ExistingPolicy,
  ImportPreview,
  ImportSession,
  StagedImport,
  UnknownColumnsPolicy,
} from '../types/imports';

export interface ImportWorkspaceTexts {
  pasteLabel: string;
  startConfirm: string;
  missingPhoneConfirm: string;
  mergeConfirm: string;
}

export function useImportWorkspace(texts: ImportWorkspaceTexts, onJobsChanged: () => void) {
  const [staged, setStaged] = useState<StagedImport | null>(null);
  const [mapping, setMapping] = useState<Record<string, string>>({});
  const [existingPolicy, setExistingPolicy] = useState<ExistingPolicy>('skip');
  const [unknownPolicy, setUnknownPolicy] = useState<UnknownColumnsPolicy>('map');
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [policySent, setPolicySent] = useState<ExistingPolicy>('skip');
  const [filter, setFilter] = useState('all');
  const [sessions, setSessions] = useState<ImportSession[]>([]);
  const [pairs, setPairs] = useState<DuplicatePair[]>([]);
  const [pairsLoaded, setPairsLoaded] = useState(false);
  const [customFields, setCustomFields] = useState<CustomFieldDefinition[]>([]);
  // A count, not a flag: an outrun filter answer must not clear busy while the newer one runs.
  const [running, setRunning] = useState(0);
  const busy = running > 0;
  const [error, setError] = useState(false);
  const previewRequest = useRef(0);
  const mounted = useRef(true);

  const loadSessions = async () => setSessions(await api.listImportSessions());
  const loadPairs = async () => {
    setPairs((await api.listDuplicates()).data);
    setPairsLoaded(true);
  };

  // What loads is shown even when one of the three fails.
  useEffect(() => {
    mounted.current = true;
    void Promise.allSettled([
      loadSessions(),
      loadPairs(),
      api.listActiveCustomFields().then(setCustomFields),
    ]).then((results) => {
      if (mounted.current && results.some((r) => r.status === 'rejected')) setError(true);
    });
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Runs one button's work under the busy flag; a failure shows the banner. */
  const run = useCallback(async (work: () => Promise<void>, clearsError = false) => {
    setRunning((n) => n + 1);
    if (clearsError) setError(false);
    try {
      await work();
    } catch {
      if (mounted.current) setError(true);
    } finally {
      if (mounted.current) setRunning((n) => n - 1);
    }
  }, []);

  const stage = (call: () => Promise<StagedImport | null>) =>
    run(async () => {
      const answer = await call();
      if (answer === null) return;
      setStaged(answer);
      setMapping(initialMapping(answer, customFields));
      setPreview(null);
      await loadSessions();
    }, true);

  const stageFile = () => stage(api.stageImportFile);
  const stagePaste = (content: string) => stage(() => api.stageImportPaste(content, texts.pasteLabel));

  /** Finds or creates a text field per unmapped header and maps it; returns the mapping to send. */
  const autoCreateFields = async (headers: string[], next: Record<string, string>) => {
    const taken: CustomFieldDefinition[] = [];
    const created: CustomFieldDefinition[] = [];
    try {
      for (const header of headers) {
        const key = fieldKeyFromHeader(header);
        if (key === '') continue;
        let field = customFields.find((f) => f.fieldKey === key) ?? taken.find((f) => f.fieldKey === key);
        if (!field) {
          field = await api.createTextCustomField(key, header, customFields.length + taken.length);
          created.push(field);
        }
        if (!taken.some((f) => f.id === field.id)) taken.push(field);
        next[customTarget(field.fieldKey)] = header;
      }
    } finally {
      // Fields made before a failure exist: a second validation must find them, not make them again.
      if (created.length > 0) {
        setCustomFields((known) => [...known, ...created.filter((f) => !known.some((k) => k.id === f.id))]);
      }
    }
  };

  const validate = () =>
    run(async () => {
      if (!staged) return;
      const next = { ...mapping };
      const unmapped = unmappedHeaders(staged.headers, next);
      if (unknownPolicy === 'reject' && unmapped.length > 0) throw new Error('unmapped columns');
      if (unknownPolicy === 'auto_create') await autoCreateFields(unmapped, next);
      setMapping(next);
      const answer = await api.prepareImport(staged.session.id, next, existingPolicy);
      setPreview(answer);
      setPolicySent(existingPolicy);
      setFilter('all');
      await loadSessions();
    }, true);

  const changeFilter = (value: string) => {
    setFilter(value);
    if (!staged || !preview) return;
    const request = ++previewRequest.current;
    void run(async () => {
      const answer = await api.previewImport(staged.session.id, value);
      if (request === previewRequest.current) setPreview(answer);
    });
  };

  const start = (includeMissingRequired: boolean) => {
    if (!staged) return;
    if (!window.confirm(includeMissingRequired ? texts.missingPhoneConfirm : texts.startConfirm)) return;
    void run(async () => {
      const sessionId = staged.session.id;
      await api.startImport(sessionId, includeMissingRequired);
      onJobsChanged();
      const request = ++previewRequest.current;
      const answer = await api.previewImport(sessionId, 'all');
      if (request === previewRequest.current) setPreview(answer);
      setFilter('all');
      await loadSessions();
    });
  };

  /** Forgets the staged import on screen; the stored session stays in the list. */
  const cancelImport = () => {
    setStaged(null);
    setPreview(null);
  };

  const merge = (pair: DuplicatePair, keepSecond: boolean) => {
    if (!window.confirm(texts.mergeConfirm)) return;
    const [target, source] = keepSecond ? [pair.second, pair.first] : [pair.first, pair.second];
    void run(async () => {
      await api.mergeContacts(target.id, source.id);
      await loadPairs();
    });
  };

  const setTarget = (target: string, header: string) => setMapping((current) => ({ ...current, [target]: header }));

  return {
    staged, mapping, existingPolicy, unknownPolicy, preview, policySent, filter, sessions, pairs, pairsLoaded,
    customFields, busy, error,
    setTarget, setExistingPolicy, setUnknownPolicy,
    stageFile, stagePaste, validate, changeFilter, start, cancelImport, merge,
  };
}

export type ImportWorkspaceState = ReturnType<typeof useImportWorkspace>;
