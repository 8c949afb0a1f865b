import { User } from 'lucide-react';
import { useEffect, useState } from 'react';

interface Props {
  url: string | null;
  initials: string;
  size: 30 | 40 | 64;
}

/** The user's photo, or the initials when there is none or it fails to load. */
export function Avatar({ url, initials, size }: Props) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [url]);
  const style = { width: size, height: size, borderRadius: 'var(--radius-avatar)' };
  if (url && !failed) {
    return (
      <img
        src={url}
        alt=""
        width={size}
        height={size}
        style={style}
        className="shrink-0 object-cover"
        onError={() => setFailed(true)}
      />
    );
  }
  return (
    <span
      aria-hidden="true"
      style={{ ...style, fontSize: size / 2.6 }}
      className="font-mono-ui inline-flex shrink-0 items-center justify-center border border-line bg-cream-deep font-bold text-espresso"
    >
      {initials === '?' ? <User size={size / 2} /> : initials}
    </span>
  );
}
