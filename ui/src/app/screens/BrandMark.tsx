import { ThemeIcon } from '@mantine/core';
import { IconBrandWhatsapp } from '@tabler/icons-react';

/** The application icon; decorative unless given a text alternative. */
export function BrandMark({ alt, size = 48 }: { alt?: string; size?: number }) {
  return (
    <ThemeIcon size={size} radius="md" variant="gradient" role={alt ? 'img' : undefined} aria-label={alt} aria-hidden={alt ? undefined : true}>
      <IconBrandWhatsapp size={size * 0.6} />
    </ThemeIcon>
  );
}
