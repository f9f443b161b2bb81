// The campaign wizard: the Meta template guide for a new campaign, then six steps that compose a
// single Meta template message, preview who gets it, review the safety checks and save or
// finalise it. The inputs sent are made from the wizard's state alone (draft.ts).
import { Alert, Badge, Button, Group, Modal, Paper, Stack, Stepper, Text, Title } from '@mantine/core';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useApp } from '@/lib/app-context';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { cloneMetaTemplateConfig } from '@/lib/meta-template/model';
import { usePageText } from '@/lib/use-page-text';
import { finalizeCampaign, previewCampaign, saveCampaignDraft } from './api';
import { draftInput, finalizeInput, initialWizardState, wizardDefaultConfig, type WizardState } from './draft';
import { stepPasses } from './gates';
import { DetailsStep } from './steps/DetailsStep';
import { MessageStep } from './steps/MessageStep';
import { PreviewStep } from './steps/PreviewStep';
import { RecipientsStep } from './steps/RecipientsStep';
import { SafetyStep } from './steps/SafetyStep';
import { ScheduleStep } from './steps/ScheduleStep';
import { TemplateGuide } from './TemplateGuide';
import { EMPTY_PREVIEW, type CampaignPreview, type CampaignSummary, type WizardOpening, type WizardTemplate } from './types';
import { useWizardLibraries } from './useWizardLibraries';
import { BackLink } from '../BackLink';

const STEP_KEYS = ['campaigns.details', 'campaigns.recipients', 'campaigns.message', 'campaigns.preview', 'campaigns.safety', 'campaigns.schedule'];
const PREVIEW_STEPS = new Set([4, 5]);

export interface CampaignWizardProps extends WizardOpening {
  /** Receives the summary answered by save or finalise. */
  onSaved: (summary: CampaignSummary) => void;
  /** Closes the wizard; the list reloads. */
  onClose: () => void;
}

export function CampaignWizard(props: CampaignWizardProps) {
  const { initialDraft, initialStatus, onSaved, onClose } = props;
  const { snapshot, setLeaveWarning } = useApp();
  const { t } = usePageText();
  const [initial] = useState(() =>
    initialWizardState(props, {
      accountId: snapshot.accountContext.activeAccountId ?? null,
      unknownConsentPolicy: snapshot.preferences.unknownConsentPolicy,
      now: new Date(),
    }),
  );
  const [state, setState] = useState<WizardState>(initial);
  const [step, setStep] = useState(initialDraft ? 1 : 0);
  const [selectedTemplateId, setSelectedTemplateId] = useState<string | null>(null);
  const [preview, setPreview] = useState<CampaignPreview>(EMPTY_PREVIEW);
  const [busy, setBusy] = useState(false);
  // The error line, and what its Retry runs when there is something to run again.
  const [error, setError] = useState<{ text: string; retry?: () => void } | null>(null);
  const [confirmingClose, setConfirmingClose] = useState(false);
  const [contactSearch, setContactSearch] = useState('');
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const update = useCallback((patch: Partial<WizardState>) => setState((s) => ({ ...s, ...patch })), []);
  const showError = useCallback(
    (failure: unknown, fallbackKey: string, retry?: () => void) => {
      if (mounted.current) setError({ text: detailOrFixedKeyText(failure, t, fallbackKey) ?? '', ...(retry ? { retry } : {}) });
    },
    [t],
  );
  const showLoadError = useCallback((failure: unknown, retry: () => void) => showError(failure, 'errors.validation', retry), [showError]);
  const libraries = useWizardLibraries(step >= 1, state.accountId, contactSearch, showLoadError);

  // An opened draft finds its template once the templates are loaded, if it is still reviewed.
  const templateResolved = useRef(!initialDraft);
  useEffect(() => {
    if (templateResolved.current || !libraries.templatesLoaded) return;
    templateResolved.current = true;
    const match = libraries.templates.find(
      (template) => template.reviewStatus === 'reviewed' && template.name === initial.templateName && template.language === initial.templateLanguage,
    );
    if (match) setSelectedTemplateId(match.id);
  }, [libraries.templatesLoaded, libraries.templates, initial]);

  const draft = useMemo(() => draftInput(state), [state]);
  const draftKey = JSON.stringify(draft);

  // Work that is not saved is asked about before the route changes.
  const changed = draftKey !== JSON.stringify(draftInput(initial));
  const leaveWarning = step >= 1 && changed ? t('campaigns.leaveWarning') : null;
  useEffect(() => {
    setLeaveWarning(leaveWarning);
    return () => setLeaveWarning(null);
  }, [leaveWarning, setLeaveWarning]);

  // Entering the preview or safety step, and any change of the draft there, runs a preview; only
  // the newest answer counts.
  const previewRun = useRef(0);
  const runPreview = useCallback(async () => {
    const run = ++previewRun.current;
    setBusy(true);
    setError(null);
    try {
      const answer = await previewCampaign(JSON.parse(draftKey) as typeof draft);
      if (mounted.current && run === previewRun.current) setPreview(answer);
    } catch (failure) {
      if (run === previewRun.current) showError(failure, 'errors.validation', () => void runPreview());
    } finally {
      if (mounted.current && run === previewRun.current) setBusy(false);
    }
  }, [draftKey, showError]);
  useEffect(() => {
    if (PREVIEW_STEPS.has(step)) void runPreview();
  }, [step, runPreview]);

  const act = async (call: () => Promise<CampaignSummary>, fallbackKey: string, remember: boolean) => {
    setBusy(true);
    setError(null);
    try {
      const summary = await call();
      if (!mounted.current) return;
      if (remember) update({ campaignId: summary.id });
      onSaved(summary);
      onClose();
    } catch (failure) {
      showError(failure, fallbackKey);
    } finally {
      if (mounted.current) setBusy(false);
    }
  };
  const save = () => void act(() => saveCampaignDraft(draft), 'errors.validation', true);
  const finalize = () => void act(() => finalizeCampaign(finalizeInput(state)), 'errors.conflict', false);

  const chooseTemplate = (template: WizardTemplate) => {
    setSelectedTemplateId(template.id);
    update({
      messageBody: template.body,
      templateName: template.name,
      templateLanguage: template.language,
      config: template.metaTemplateConfig ? cloneMetaTemplateConfig(template.metaTemplateConfig) : wizardDefaultConfig(),
      attachmentId: template.attachment?.id ?? '',
    });
  };

  // Closing from the back link asks first when the composed campaign differs from what was opened.
  const requestClose = () => (changed ? setConfirmingClose(true) : onClose());

  if (step === 0) return <TemplateGuide onBack={onClose} onContinue={() => setStep(1)} />;

  const gate = stepPasses(step, { state, accounts: snapshot.accounts, selectedTemplateId, preview });
  return (
    <Stack gap="lg">
      <Group justify="space-between" align="flex-start">
        <Stack gap={4}>
          <BackLink label={t('campaigns.title')} onClick={requestClose} />
          <Title order={1} size="h2">
            {t('campaigns.create')}
          </Title>
        </Stack>
        {initialStatus === 'scheduled' ? (
          <Badge color="yellow" size="lg" variant="light">
            {t('campaigns.editingScheduled')}
          </Badge>
        ) : (
          <Button variant="default" onClick={save} disabled={busy}>
            {t('campaigns.saveDraft')}
          </Button>
        )}
      </Group>
      <Stepper active={step - 1} size="sm" aria-label={t('campaigns.steps')} allowNextStepsSelect={false}>
        {STEP_KEYS.map((key) => (
          <Stepper.Step key={key} label={t(key)} />
        ))}
      </Stepper>
      <Paper withBorder p="lg">
        {step === 1 ? <DetailsStep state={state} accounts={snapshot.accounts} update={update} /> : null}
        {step === 2 ? (
          <RecipientsStep
            state={state}
            tags={libraries.tags}
            contacts={libraries.contacts}
            contactSearch={contactSearch}
            loadingContacts={libraries.loadingContacts}
            onContactSearch={setContactSearch}
            update={update}
          />
        ) : null}
        {step === 3 ? <MessageStep state={state} templates={libraries.templates} selectedTemplateId={selectedTemplateId}
            loading={libraries.loadingTemplates}
            onChoose={chooseTemplate}
          /> : null}
        {step === 4 ? <PreviewStep preview={preview} busy={busy} onRefresh={() => void runPreview()} /> : null}
        {step === 5 ? (
          <SafetyStep preview={preview} acknowledged={state.safetyAcknowledged} onAcknowledge={(safetyAcknowledged) => update({ safetyAcknowledged })} />
        ) : null}
        {step === 6 ? <ScheduleStep state={state} update={update} /> : null}
        {error ? (
          <Alert color="red" mt="md">
            <Group justify="space-between" wrap="nowrap">
              {error.text}
              {error.retry ? (
                <Button size="xs" variant="white" color="red" onClick={error.retry} disabled={busy}>
                  {t('common.retry')}
                </Button>
              ) : null}
            </Group>
          </Alert>
        ) : null}
      </Paper>
      <Group justify="space-between">
        <Button variant="default" onClick={() => setStep((s) => Math.max(1, s - 1))} disabled={step === 1 || busy}>
          {t('common.back')}
        </Button>
        {step < 6 ? (
          <Button onClick={() => setStep((s) => s + 1)} disabled={!gate || busy}>
            {t('common.continue')}
          </Button>
        ) : (
          <Button onClick={finalize} disabled={!gate || busy} loading={busy}>
            {t(state.scheduleLater ? 'campaigns.scheduleCampaign' : 'campaigns.start')}
          </Button>
        )}
      </Group>
      <Modal opened={confirmingClose} onClose={() => setConfirmingClose(false)} title={t('app.leave.title')} centered>
        <Text mb="md">{t('campaigns.leaveWarning')}</Text>
        <Group justify="flex-end">
          <Button variant="default" data-autofocus onClick={() => setConfirmingClose(false)}>
            {t('app.leave.stay')}
          </Button>
          <Button color="red" onClick={onClose}>
            {t('app.leave.discard')}
          </Button>
        </Group>
      </Modal>
    </Stack>
  );
}
