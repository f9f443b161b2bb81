// The members of a campaign's variant report the panel reads.
export interface VariantReportRow {
  id: string;
  name: string;
  allocation: number;
  segmentName: string | null;
  assigned: number;
  attempted: number;
  acknowledged: number;
  failed: number;
  unconfirmed: number;
  replies: number;
  optOuts: number;
}

export interface VariantRecipientRow {
  id: string;
  displayName: string;
  destination: string;
  variantName: string | null;
  status: string;
  replied: boolean;
  optedOut: boolean;
}

export interface CampaignVariantReport {
  campaignId: string;
  campaignName: string;
  variantMode: string;
  variants: VariantReportRow[];
  recipients: VariantRecipientRow[];
}
