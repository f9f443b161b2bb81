// Opens a campaign's variant report: the newest request wins, and a failure leaves the list as it
// was with the error beside it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { detailOrFixedKeyText } from '@/lib/errorDisplay';
import { getCampaignVariantReport } from './api';
import type { CampaignVariantReport } from './types';

export function useVariantReport(t: (key: string) => string) {
  const [report, setReport] = useState<CampaignVariantReport | null>(null);
  const [error, setError] = useState('');
  const latest = useRef(0);
  useEffect(
    () => () => {
      latest.current = -1;
    },
    [],
  );
  const open = useCallback(
    async (campaignId: string) => {
      const request = ++latest.current;
      setError('');
      try {
        const answer = await getCampaignVariantReport(campaignId);
        if (request === latest.current) setReport(answer);
      } catch (failure) {
        if (request === latest.current) setError(detailOrFixedKeyText(failure, t, 'errors.validation') ?? '');
      }
    },
    [t],
  );
  return { report, error, open, close: () => setReport(null) };
}
